#include "platform/gui/FileDialogPanels.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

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

QString FileDialogPanels::withSuffix(const QString& path, PanelContentType type) {
    const QString wanted = suffix(type);
    if (wanted.isEmpty() || QFileInfo(path).suffix().compare(wanted, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + wanted;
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

std::optional<QString> FileDialogPanels::chooseFolder(const QString& title, const QString& message,
                                                      const FolderPanelStart& start) {
    QFileDialog dialog(nullptr, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    startAt(dialog, start);
    // A file dialog has no message line of its own; the tooltip carries it.
    dialog.setToolTip(message);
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
    const QString path = QFileDialog::getSaveFileName(
        nullptr, title, QDir::home().filePath(proposedName), nameFilter(type));
    if (path.isEmpty())
        return std::nullopt;
    return chosen(withSuffix(path, type));
}

} // namespace hn
