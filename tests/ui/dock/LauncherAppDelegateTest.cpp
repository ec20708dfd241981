/*
 * Checks the rules by which the application delegate offers quick launches, brings its window back
 * and decides whether to quit. A fake shell stands for the desktop: the tests set its window and
 * tray flags, trigger its events and read the ordered list of calls it recorded. A scripted model
 * supplies the launch state, and a notification center carries the chosen game onward. Tests that
 * loop over cases clear the recorded calls in between, because the shell is shared by the whole
 * test.
 */
#include "ui/app/LauncherAppDelegate.h"

#include "engine/l10n/L.h"
#include "platform/fakes/FakeAppShell.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/support/UiTestApp.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace hn {
namespace {

using State = ScriptedShellModel::State;

class LauncherAppDelegateTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the members below are constructed.
    void SetUp() override { test::uiTestApp(); }

    FakeAppShell shell;
    NotificationCenter center;
    LauncherAppDelegate delegate{shell, center};
    // Declared after the delegate and so destroyed before it: a delegate may outlive the model it
    // was given.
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
    // Each busy row sets a single flag, so each condition is shown to disable the items by itself.
    // The first row has an idle state but no model, which disables them as well.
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
        // Set again for each case, as the first one needs the delegate to have no model at all.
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
        // Called directly and not through the menu, so the item's enabled flag can't be what stops
        // it. Tag 1 is the second item.
        delegate.quickLaunch(1);
        EXPECT_EQ(!shell.calls.isEmpty(), c.enabled);
    }
    // Of the six cases only the idle one may post.
    EXPECT_EQ(posted.count(), 1);
}

TEST_F(LauncherAppDelegateTest, QuickLaunchBringsTheWindowBackThenPostsTheGame) {
    delegate.setModel(&model);
    shell.windowsVisible = false;
    QSignalSpy posted(&center, &NotificationCenter::posted);
    // Menu position 1 is American Truck Simulator, which has to arrive as GameKind::ats in the
    // second argument of the signal.
    shell.choose(1);
    EXPECT_EQ(shell.calls, (QStringList{QStringLiteral("unhide"), QStringLiteral("activate"),
                                        QStringLiteral("front")}));
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted[0][0].toString(), Notifications::launcherQuickLaunch);
    EXPECT_EQ(posted[0][1].value<GameKind>(), GameKind::ats);

    // The menu has two items, so valid tags are 0 and 1; these are the nearest values outside on
    // either side.
    for (int tag : {-1, 2})
        delegate.quickLaunch(tag);
    EXPECT_EQ(posted.count(), 1);
}

// The model is destroyed without telling the delegate first. The delegate must then report null
// and build its menu as if no model had been set.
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
    // A reopen asks for the front step alone, while a quick launch also unhides and activates.
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("front")});
}

// The answer is yes in one combination out of four: no tray and no launch running. A tray offers a
// way back to the window, and a running launch must not lose its application.
TEST_F(LauncherAppDelegateTest, KeepsRunningWithoutWindowsWhileALaunchRunsOrAWayBackExists) {
    struct Case {
        const char* name;
        bool tray;
        bool running;
        bool terminates;
    };
    const Case cases[] = {
        {"no tray, idle", false, false, true},
        {"no tray, a launch runs", false, true, false},
        {"tray, idle", true, false, false},
        {"tray, a launch runs", true, true, false},
    };
    delegate.setModel(&model);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.menuAvailable = c.tray;
        State state;
        state.running = c.running;
        model.apply(state);
        EXPECT_EQ(delegate.shouldTerminateAfterLastWindowClosed(), c.terminates);
    }
}

TEST_F(LauncherAppDelegateTest, ClosingTheLastWindowDuringALaunchQuitsOnlyWhenItEndsWell) {
    struct Case {
        const char* name;
        bool tray;
        bool windowBackBeforeTheEnd;
        bool endedWithTrouble; // a failure or an issue
        bool terminatesAtTheEnd;
        bool windowComesBack;
    };
    // Both outcomes need a missing tray and a window that stayed closed; trouble then decides
    // between them. Without trouble the application terminates, with trouble the window returns so
    // that the user can see it. If the window came back earlier, or a tray exists, neither
    // happens.
    const Case cases[] = {
        {"no tray", false, false, false, true, false},
        {"no tray, the window came back", false, true, false, false, false},
        {"no tray, the launch failed", false, false, true, false, true},
        {"no tray, the window came back, the launch failed", false, true, true, false, false},
        {"tray", true, false, false, false, false},
        {"tray, the launch failed", true, false, true, false, false},
    };
    bool trouble = false;
    // The check reads the local variable by reference, so each case can change the answer after
    // the launch has ended.
    delegate.setLaunchEndCheck([&trouble] { return trouble; });
    delegate.setModel(&model);
    const QStringList shown = {QStringLiteral("unhide"), QStringLiteral("activate"),
                               QStringLiteral("front")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.menuAvailable = c.tray;
        shell.calls.clear();
        trouble = false;
        State running;
        running.running = true;
        model.apply(running);
        shell.windowsVisible = false;
        // Closing the window during a launch must not quit yet, with or without a tray; the
        // decision waits for the end of the launch.
        delegate.lastWindowClosed();
        model.apply(running); // the launch reports on
        EXPECT_TRUE(shell.calls.isEmpty());

        shell.windowsVisible = c.windowBackBeforeTheEnd;
        model.apply(State{});
        // The issue and the session's end are told after the launch stops running.
        trouble = c.endedWithTrouble;
        QCoreApplication::processEvents();
        EXPECT_EQ(shell.calls.contains(QStringLiteral("terminate")), c.terminatesAtTheEnd);
        // Compares the whole list, so the three calls must come in this order with nothing else
        // between them.
        EXPECT_EQ(shell.calls == shown, c.windowComesBack) << shell.calls.join(' ').toStdString();
        // A later launch that ends with the window open quits nothing.
        shell.calls.clear();
        shell.windowsVisible = true;
        // A second launch in the same case shows that the wish to quit doesn't outlast the launch
        // it belonged to.
        model.apply(running);
        model.apply(State{});
        QCoreApplication::processEvents();
        EXPECT_TRUE(shell.calls.isEmpty());
    }
}

// No model is set here, which counts as no launch running. The quit is expected before
// lastWindowClosed returns, without waiting for the event loop.
TEST_F(LauncherAppDelegateTest, ClosingTheLastWindowWithNoLaunchQuitsOnlyWithoutATray) {
    for (bool tray : {false, true}) {
        SCOPED_TRACE(tray);
        shell.menuAvailable = tray;
        shell.calls.clear();
        shell.windowsVisible = false;
        delegate.lastWindowClosed();
        EXPECT_EQ(shell.calls.contains(QStringLiteral("terminate")), !tray);
    }
}

// Another start is an explicit request for the window, so unlike a reopen it runs all three steps
// even when a window is already visible.
TEST_F(LauncherAppDelegateTest, ALaterStartBringsTheWindowForwardEvenWhenItIsVisible) {
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        shell.calls.clear();
        shell.windowsVisible = visible;
        delegate.showForAnotherStart();
        EXPECT_EQ(shell.calls, (QStringList{QStringLiteral("unhide"), QStringLiteral("activate"),
                                            QStringLiteral("front")}));
    }
}

} // namespace
} // namespace hn
