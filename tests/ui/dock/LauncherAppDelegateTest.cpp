#include "ui/app/LauncherAppDelegate.h"

#include "engine/l10n/L.h"
#include "platform/fakes/FakeAppShell.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/support/UiTestApp.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace hn {
namespace {

using State = ScriptedShellModel::State;

class LauncherAppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }

    FakeAppShell shell;
    NotificationCenter center;
    LauncherAppDelegate delegate{shell, center};
    ScriptedShellModel model;
};

TEST_F(LauncherAppDelegateTest, MenuItemsAreEnabledOnlyWhileNothingIsUnderWay) {
    struct Case {
        const char* name;
        bool withModel;
        State state;
        bool enabled;
    };
    State running, updating, setup, pending;
    running.running = true;
    updating.updateSessionActive = true;
    setup.setupActive = true;
    pending.pendingCompatibility = true;
    const Case cases[] = {
        {"before the window appeared", false, {}, false},
        {"idle", true, {}, true},
        {"running", true, running, false},
        {"updating", true, updating, false},
        {"setup", true, setup, false},
        {"version decision", true, pending, false},
    };
    QSignalSpy posted(&center, &NotificationCenter::posted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.apply(c.state);
        delegate.setModel(c.withModel ? &model : nullptr);
        const QList<ShellMenuItem> menu = shell.openMenu();
        ASSERT_EQ(menu.size(), 2);
        EXPECT_EQ(menu[0].title,
                  L(QStringLiteral("dock.launch"), QStringLiteral("Euro Truck Simulator 2")));
        EXPECT_EQ(menu[1].title,
                  L(QStringLiteral("dock.launch"), QStringLiteral("American Truck Simulator")));
        EXPECT_EQ(menu[0].enabled, c.enabled);
        EXPECT_EQ(menu[1].enabled, c.enabled);
        // The action tests the rule again: a stale open menu does nothing.
        shell.calls.clear();
        delegate.quickLaunch(1);
        EXPECT_EQ(!shell.calls.isEmpty(), c.enabled);
    }
    EXPECT_EQ(posted.count(), 1);
}

TEST_F(LauncherAppDelegateTest, QuickLaunchBringsTheWindowBackThenPostsTheGame) {
    delegate.setModel(&model);
    shell.windowsVisible = false;
    QSignalSpy posted(&center, &NotificationCenter::posted);
    shell.choose(1);
    EXPECT_EQ(shell.calls, (QStringList{QStringLiteral("unhide"), QStringLiteral("activate"),
                                        QStringLiteral("front")}));
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted[0][0].toString(), Notifications::launcherQuickLaunch);
    EXPECT_EQ(posted[0][1].value<GameKind>(), GameKind::ats);

    for (int tag : {-1, 2})
        delegate.quickLaunch(tag);
    EXPECT_EQ(posted.count(), 1);
}

TEST_F(LauncherAppDelegateTest, ModelGoneEmptiesTheReference) {
    auto owned = std::make_unique<ScriptedShellModel>();
    delegate.setModel(owned.get());
    owned.reset();
    EXPECT_EQ(delegate.model(), nullptr);
    EXPECT_FALSE(shell.openMenu()[0].enabled);
}

TEST_F(LauncherAppDelegateTest, ReopenBringsAWindowForwardOnlyWhenNoneIsVisible) {
    shell.windowsVisible = true;
    shell.reopen();
    EXPECT_TRUE(shell.calls.isEmpty());
    shell.windowsVisible = false;
    shell.reopen();
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("front")});
}

TEST_F(LauncherAppDelegateTest, KeepsRunningWithoutWindowsOnlyWhereAWayBackExists) {
    shell.menuAvailable = true;
    EXPECT_FALSE(delegate.shouldTerminateAfterLastWindowClosed());
    shell.menuAvailable = false;
    EXPECT_TRUE(delegate.shouldTerminateAfterLastWindowClosed());
}

} // namespace
} // namespace hn
