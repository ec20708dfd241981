#include "platform/gui/FileDialogPanels.h"

#include "ui/support/UiTestApp.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

TEST(FileDialogPanels, AFolderPanelOpensWhereAskedAndListsHiddenFoldersWhenAsked) {
    test::uiTestApp();
    QTemporaryDir root;
    const QString bottles = root.filePath(QStringLiteral(".cxoffice"));
    ASSERT_TRUE(QDir().mkpath(bottles));
    struct Case {
        FolderPanelStart start;
        QString shown;
        bool hidden;
    };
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

} // namespace
} // namespace hn
