// How long the program lives around its window: closing the window during a
// launch, a later start of the program, and the quit command.
#include "engine/l10n/L.h"
#include "platform/app/SingleInstance.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

using test::MainWindowDriver;
using Outcome = MainWindowDriver::LaunchOutcome;

// Only a failing hand-over waits this long.
constexpr int kFailureWaitMilliseconds = 20000;

class AppLifetimeWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }

    // The desktop without a tray: no way back to a closed window but a later start.
    void openWithoutTray() {
        driver.appShell().menuAvailable = false;
        ASSERT_TRUE(driver.open());
    }
    void startLaunch() {
        driver.nextLaunch = Outcome::starts;
        QQuickItem* launch = driver.named(QStringLiteral("launchButton"));
        ASSERT_NE(launch, nullptr);
        driver.click(launch);
        ASSERT_TRUE(driver.model.state.running);
    }
    // The user closes the window; the desktop then shows none of ours.
    void closeWindow() {
        driver.window().close();
        driver.appShell().windowsVisible = false;
        settle();
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    bool terminated() { return driver.appShell().calls.contains(QStringLiteral("terminate")); }

    MainWindowDriver driver;
};

TEST_F(AppLifetimeWindowTest, ClosingTheWindowDuringALaunchLeavesItRunningUntilItEnds) {
    openWithoutTray();
    // Qt's own rule would end the program, and the launch with it, at the close.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    startLaunch();
    closeWindow();
    EXPECT_FALSE(terminated());
    EXPECT_TRUE(driver.model.state.running);
    EXPECT_FALSE(driver.model.calls.contains(QStringLiteral("stopBottle")));

    driver.launchEnds();
    EXPECT_TRUE(terminated()) << "no tray and no window: the program ends with the launch";
}

TEST_F(AppLifetimeWindowTest, ClosingTheWindowWithNoLaunchQuitsOnlyWithoutATray) {
    for (bool tray : {false, true}) {
        SCOPED_TRACE(tray);
        MainWindowDriver each;
        each.appShell().menuAvailable = tray;
        ASSERT_TRUE(each.open());
        each.window().close();
        each.appShell().windowsVisible = false;
        settle();
        EXPECT_EQ(each.appShell().calls.contains(QStringLiteral("terminate")), !tray);
    }
}

TEST_F(AppLifetimeWindowTest, ALaterStartShowsTheClosedWindowAndEnds) {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("launcher.instance"));
    SingleInstance running(name);
    ASSERT_EQ(running.claim(), SingleInstance::Role::first);
    driver.instance = &running;
    openWithoutTray();
    startLaunch();
    closeWindow();
    driver.appShell().calls.clear();

    QSignalSpy asked(&running, &SingleInstance::showRequested);
    SingleInstance later(name);
    EXPECT_EQ(later.claim(), SingleInstance::Role::handedOver) << "the later start ends";
    ASSERT_TRUE(asked.count() == 1 || asked.wait(kFailureWaitMilliseconds));
    EXPECT_EQ(driver.appShell().calls,
              (QStringList{QStringLiteral("unhide"), QStringLiteral("activate"),
                           QStringLiteral("front")}));
    EXPECT_TRUE(driver.appShell().windowsVisible);
    // The window is back: the launch's end no longer ends the program.
    driver.launchEnds();
    EXPECT_FALSE(terminated());
}

TEST_F(AppLifetimeWindowTest, TheQuitKeyQuitsWithOrWithoutASheetInFront) {
    ASSERT_TRUE(driver.open());
    driver.press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(terminated());

    driver.appShell().calls.clear();
    driver.microphone.setStatus(MicrophoneAuthorization::denied);
    driver.click(driver.named(QStringLiteral("launchButton")));
    ASSERT_TRUE(driver.shell().showMicrophoneIntro());
    driver.press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(terminated());
}

} // namespace
} // namespace hn
