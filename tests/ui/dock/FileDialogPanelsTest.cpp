/*
 * Drives real QFileDialog objects after FileDialogPanels has prepared them, to check where a panel
 * opens, what it lists, how it treats a typed name and where its message sits. The dialogs are
 * Qt's own widgets, so the tests reach their parts through Qt's object names and type into them.
 * ShownPanel opens a prepared dialog without blocking, answers the question it may ask and closes
 * it at the end of the scope. A dialog must therefore be prepared first and wrapped afterwards.
 */
#include "platform/gui/FileDialogPanels.h"

#include "ui/support/UiTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>
#include <map>

namespace hn {
namespace {

TEST(FileDialogPanels, AFolderPanelOpensWhereAskedAndListsHiddenFoldersWhenAsked) {
    test::uiTestApp();
    QTemporaryDir root;
    // The leading dot makes this a hidden folder on Unix systems. It is created first so that the
    // dialog is pointed at a folder that exists.
    const QString bottles = root.filePath(QStringLiteral(".cxoffice"));
    ASSERT_TRUE(QDir().mkpath(bottles));
    struct Case {
        FolderPanelStart start;
        QString shown;
        bool hidden;
    };
    // An empty path falls back to the home folder. The last two rows share that folder and differ
    // in the flag, so the hidden filter is shown to depend on the flag and not on the path.
    const Case cases[] = {
        {{bottles, true}, bottles, true},
        {{QString(), true}, QDir::homePath(), true},
        {{QString(), false}, QDir::homePath(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + (c.hidden ? " with hidden folders" : ""));
        QFileDialog dialog;
        FileDialogPanels::startAt(dialog, c.start);
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(c.shown).absolutePath());
        EXPECT_EQ(dialog.filter().testFlag(QDir::Hidden), c.hidden);
        // Only Qt's own panel honours the filter.
        if (c.hidden) {
            EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        }
    }
}

// A panel on screen, as the user meets it; `answer` closes every question it
// asks with No and keeps its text.
class ShownPanel {
public:
    explicit ShownPanel(QFileDialog& dialog) : m_dialog(dialog) {
        // open() returns at once, unlike exec(), so the test can go on typing while the panel is
        // shown.
        m_dialog.open();
        // A constructor can't use the ASSERT macros, which return from the function, so a panel
        // that fails to appear is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    }
    ~ShownPanel() { m_dialog.reject(); }

    // Types `name` over the panel's name line and presses Return.
    void typeAndReturn(const QString& name) {
        // This is the object name inside Qt's widget dialog; a native panel has no such child.
        auto* line = m_dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Leaves this method only; the calling test goes on with its own checks.
        ASSERT_NE(line, nullptr);
        line->clear();
        QTest::keyClicks(line, name);
        // A question is a modal box with its own event loop, which runs this.
        QTimer::singleShot(0, &m_dialog, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        QTest::keyClick(line, Qt::Key_Return);
        // Runs the queued lambda when no question opened a loop of its own, so it can't fire later
        // during another step.
        QCoreApplication::processEvents();
    }

    // Stays empty when the panel asked nothing.
    QString question;

private:
    QFileDialog& m_dialog;
};

TEST(FileDialogPanels, ASaveNameTypedWithoutItsSuffixAsksBeforeTheFileWithItIsReplaced) {
    test::uiTestApp();
    QTemporaryDir folder;
    // Empty files are enough, as the question depends on the name being taken. They are closed
    // when the loop body ends.
    for (const char* name : {"Haulnet-Failure.zip", "Haulnet-Settings.json"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        PanelContentType type;
        const char* typed;
        // The file the panel returns, or none while it asks first.
        const char* saved;
    };
    // The first row types "Haulnet-Failure", which doesn't exist as such, while
    // "Haulnet-Failure.zip" does, so a question proves that the suffix was added before the check.
    // "Another" is free with both suffixes and is accepted at once.
    const Case cases[] = {
        {PanelContentType::zip, "Haulnet-Failure", nullptr},
        {PanelContentType::zip, "Haulnet-Failure.zip", nullptr},
        {PanelContentType::json, "Haulnet-Settings", nullptr},
        {PanelContentType::zip, "Another", "Another.zip"},
        {PanelContentType::json, "Another", "Another.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QFileDialog dialog;
        FileDialogPanels::prepareSave(dialog, QStringLiteral("Proposed"), c.type);
        // The desktop's panels (none here, offscreen) check the bare name and add the suffix
        // after they returned, so they would replace the file without asking.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        dialog.setDirectory(folder.path());
        // Declared after the dialog, so it is destroyed first and can still reject it.
        ShownPanel panel(dialog);
        panel.typeAndReturn(QString::fromLatin1(c.typed));
        if (c.saved) {
            EXPECT_TRUE(panel.question.isEmpty()) << panel.question.toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.selectedFiles().join(u' ').toStdString(),
                      folder.filePath(QString::fromLatin1(c.saved)).toStdString());
        } else {
            // value(0) gives an empty string when nothing is selected. Every text contains the
            // empty string, so the test for a dot below keeps that case from passing.
            const QString existing = QFileInfo(dialog.selectedFiles().value(0)).fileName();
            EXPECT_TRUE(panel.question.contains(existing) && existing.contains(QLatin1Char('.')))
                << "asked: \"" << panel.question.toStdString() << "\" about "
                << existing.toStdString();
            EXPECT_TRUE(dialog.isVisible()) << "answered No, the panel stays";
        }
    }
}

// Every part of Qt's folder panel keeps its place, one row lower, under the message's row.
TEST(FileDialogPanels, TheMessagesRowMovesThePanelsPartsDownAsTheyWere) {
    test::uiTestApp();
    // Maps each item of the dialog's grid to its row, column, row span and column span. Items
    // without a widget or layout, such as spacers, go under their index; parts with the same name
    // overwrite one another. A dialog without a grid gives an empty map, which the size check
    // below catches.
    const auto places = [](QFileDialog& dialog) {
        std::map<QString, std::array<int, 4>> found;
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        for (int i = 0; grid && i < grid->count(); ++i) {
            std::array<int, 4> place{};
            grid->getItemPosition(i, &place[0], &place[1], &place[2], &place[3]);
            QLayoutItem* item = grid->itemAt(i);
            const QObject* named = item->widget() ? static_cast<const QObject*>(item->widget())
                                                  : static_cast<const QObject*>(item->layout());
            found[named ? named->objectName() : QString::number(i)] = place;
        }
        return found;
    };
    // The reference panel, set up as a folder panel without a message. The non-native option is
    // needed for Qt to build the widgets whose places are read.
    QFileDialog plain;
    plain.setFileMode(QFileDialog::Directory);
    plain.setOption(QFileDialog::ShowDirsOnly);
    plain.setOption(QFileDialog::DontUseNativeDialog);
    auto expected = places(plain);
    ASSERT_GT(expected.size(), 3u);
    for (auto& [name, place] : expected)
        place[0] += 1;
    QFileDialog dialog;
    FileDialogPanels::prepareFolder(dialog, QStringLiteral("Choose the bottle."), {});
    auto shown = places(dialog);
    // Proves that the message is in the grid and also removes it, since the plain panel has no
    // counterpart to compare it with.
    ASSERT_EQ(shown.erase(QStringLiteral("panelMessage")), 1u);
    EXPECT_EQ(shown, expected);
}

TEST(FileDialogPanels, AFolderPanelShowsItsMessageAboveItsListAndReturnsTheChosenFolder) {
    test::uiTestApp();
    QTemporaryDir root;
    const QString bottle = root.filePath(QStringLiteral("Steam"));
    ASSERT_TRUE(QDir().mkpath(bottle));
    const QString message = QStringLiteral("Choose the bottle folder that holds cxbottle.conf.");
    QFileDialog dialog;
    FileDialogPanels::prepareFolder(dialog, message, {root.path(), true});
    // Visibility and geometry are read below, and both need the panel to be on screen with its
    // layout done.
    ShownPanel panel(dialog);

    const QList<QLabel*> shown = [&] {
        QList<QLabel*> labels;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == message)
                labels << label;
        }
        return labels;
    }();
    ASSERT_EQ(shown.size(), 1) << "the message is not shown in the panel";
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // Both corners are mapped to the dialog because the two widgets may have different parents,
    // whose coordinates can't be compared directly.
    EXPECT_LT(shown.constFirst()->mapTo(&dialog, QPoint()).y(), list->mapTo(&dialog, QPoint()).y());
    // The message has a row of its own: it covers nothing of the panel's first row.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    ASSERT_NE(grid, nullptr);
    const QRect messagePlace = shown.constFirst()->geometry();
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem* item = grid->itemAt(i);
        // The message would intersect itself, and an item with empty geometry takes up no space.
        if (item->widget() == shown.constFirst() || item->geometry().isEmpty())
            continue;
        EXPECT_FALSE(item->geometry().intersects(messagePlace))
            << "item " << i << " lies under the message";
    }

    // The full path is typed, so the result doesn't depend on the folder the panel started in.
    panel.typeAndReturn(bottle);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles().join(u' ').toStdString(), bottle.toStdString());
}

} // namespace
} // namespace hn
