#include "platform/gui/FileDialogPanels.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <algorithm>

namespace hn {
namespace {

QString suffix(PanelContentType type) {
    switch (type) {
    case PanelContentType::zip:
        return QStringLiteral("zip");
    case PanelContentType::json:
        return QStringLiteral("json");
    case PanelContentType::folder:
        break;
    }
    return {};
}

std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return QFileInfo(path).absoluteFilePath();
}

// Puts `widget` in a row of its own above everything the panel shows; the
// panel's items move one row down, with their spans.
void putOnTop(QFileDialog& dialog, QWidget* widget) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) {
        qWarning("FileDialogPanels: the panel has no grid to show its message in");
        return;
    }
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Placed> placed;
    int columns = 1;
    while (grid->count() > 0) {
        Placed each{};
        grid->getItemPosition(0, &each.row, &each.column, &each.rowSpan, &each.columnSpan);
        each.item = grid->takeAt(0);
        columns = std::max(columns, each.column + each.columnSpan);
        placed << each;
    }
    grid->addWidget(widget, 0, 0, 1, columns);
    for (const Placed& each : placed)
        grid->addItem(each.item, each.row + 1, each.column, each.rowSpan, each.columnSpan);
}

} // namespace

QString FileDialogPanels::nameFilter(PanelContentType type) {
    switch (type) {
    case PanelContentType::zip:
        return QStringLiteral("ZIP (*.zip)");
    case PanelContentType::json:
        return QStringLiteral("JSON (*.json)");
    case PanelContentType::folder:
        break;
    }
    return {};
}

void FileDialogPanels::startAt(QFileDialog& dialog, const FolderPanelStart& start) {
    dialog.setDirectory(start.folder.isEmpty() ? QDir::homePath() : start.folder);
    if (!start.showHidden)
        return;
    // The desktop's own panels keep their own hidden-files setting and
    // ignore the filter, so this panel is Qt's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() | QDir::Hidden);
}

void FileDialogPanels::prepareFolder(QFileDialog& dialog, const QString& message,
                                     const FolderPanelStart& start) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The desktop's panels have no line for a message, so the panel is Qt's,
    // with the message above its list, where the user reads before choosing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    startAt(dialog, start);
    auto* label = new QLabel(message, &dialog);
    label->setObjectName(QStringLiteral("panelMessage"));
    label->setWordWrap(true);
    putOnTop(dialog, label);
}

void FileDialogPanels::prepareSave(QFileDialog& dialog, const QString& proposedName,
                                   PanelContentType type) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suffix belongs to the name the panel checks before it returns, so
    // a name typed without it still asks before an existing file is
    // replaced. The desktop's panels check the bare name and leave the
    // suffix to Qt afterwards, so the panel is Qt's own.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(suffix(type));
    dialog.setNameFilter(nameFilter(type));
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(proposedName);
}

std::optional<QString> FileDialogPanels::chooseFolder(const QString& title, const QString& message,
                                                      const FolderPanelStart& start) {
    QFileDialog dialog(nullptr, title);
    prepareFolder(dialog, message, start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return chosen(dialog.selectedFiles().constFirst());
}

std::optional<QString> FileDialogPanels::chooseFileToOpen(const QString& title,
                                                          PanelContentType type) {
    return chosen(QFileDialog::getOpenFileName(nullptr, title, QDir::homePath(), nameFilter(type)));
}

std::optional<QString> FileDialogPanels::chooseFileToSave(const QString& title,
                                                          const QString& proposedName,
                                                          PanelContentType type) {
    QFileDialog dialog(nullptr, title);
    prepareSave(dialog, proposedName, type);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return chosen(dialog.selectedFiles().constFirst());
}

} // namespace hn
