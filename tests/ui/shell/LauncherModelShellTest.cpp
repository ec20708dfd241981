/*
 * Checks LauncherModelShell, the adapter between the window and the real LauncherModel, in both
 * directions. Changes made on the model must come out as the shell's signals, which the window
 * reacts to, and actions performed on the shell must change the model.
 */
#include "ui/app/LauncherModelShell.h"

#include "engine/model/LauncherModel.h"
#include "platform/core/MemoryUserDefaults.h"
#include "ui/app/NotificationCenter.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

// The window's rules over the real model, in an empty temporary home.
class LauncherModelShellTest : public ::testing::Test {
protected:
    // Paths, bundle and defaults must be in the setup before the model is built from it, and the
    // shell needs the finished model. If the temporary directory fails, the assertion ends SetUp
    // and the test body is not run.
    void SetUp() override {
        test::uiTestApp();
        ASSERT_TRUE(root.isValid());
        setup.paths = PlatformPaths::forLinux(root.filePath(QStringLiteral("home")), {});
        setup.bundle = Bundle(root.filePath(QStringLiteral("App.app")));
        setup.defaults = &store;
        model = std::make_unique<LauncherModel>(setup);
        shell = std::make_unique<LauncherModelShell>(*model);
    }

    // Declared before the model and the shell, so the directory is removed only after both are
    // gone.
    QTemporaryDir root;
    MemoryUserDefaults store;
    LauncherModelSetup setup;
    std::unique_ptr<LauncherModel> model;
    std::unique_ptr<LauncherModelShell> shell;
};

// The model notifies on every set; only a real change of the game may clear
// the shown version result and issue.
TEST_F(LauncherModelShellTest, OnlyARealGameChangeClearsTheIssue) {
    MemoryUserDefaults defaults;
    NotificationCenter center;
    // Not called directly: it is here to react to the shell's gameChanged.
    ContentViewModel window(
        *shell, defaults, [] { return MicrophoneStatus::authorized; }, {}, center);
    QSignalSpy changes(shell.get(), &ShellModel::gameChanged);

    model->setIssue(LaunchIssue::network);
    // Sets the game it already has, so the shell must hold the signal back and the issue survives.
    model->setGame(model->game());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model->issue(), LaunchIssue::network);

    model->setGame(GameKind::ats);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model->issue(), std::nullopt);
}

TEST_F(LauncherModelShellTest, ActionsReachTheModel) {
    // The log must have text to begin with, or finding it empty after clearing would prove
    // nothing.
    ASSERT_FALSE(shell->logText().isEmpty());
    QSignalSpy log(shell.get(), &ShellModel::logTextChanged);
    shell->perform(ModelAction::clearLog);
    EXPECT_TRUE(model->logText().isEmpty());
    EXPECT_EQ(log.count(), 1);
    shell->setSetupActive(true);
    EXPECT_TRUE(model->setupActive());
    // The setup phase alone is enough to make the shell busy.
    EXPECT_TRUE(shell->isBusy());
}

} // namespace
} // namespace hn
