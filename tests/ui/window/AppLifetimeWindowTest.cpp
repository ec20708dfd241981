// How long the program lives around its window: closing the window during a
// launch, a later start of the program, and the quit command.
#include "engine/l10n/L.h"
#include "platform/app/SingleInstance.h"
#include "ui/app/WindowFrame.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace hn {
namespace {

using test::MainWindowDriver;
using Outcome = MainWindowDriver::LaunchOutcome;

// Only a failing hand-over waits this long.
constexpr int kFailureWaitMilliseconds = 20000;

// The later start is another process; it waits for the running one's answer, which comes from
// this thread's events, so it claims on a thread of its own while this one serves events.
SingleInstance::Role claimByALaterStart(const QString& name) {
    std::atomic<bool> claimed{false};
    SingleInstance::Role role = SingleInstance::Role::first;
    std::unique_ptr<QThread> later(QThread::create([&] {
        role = SingleInstance(name).claim();
        claimed = true;
    }));
    later->start();
    QElapsedTimer waited;
    waited.start();
    while (!claimed && waited.elapsed() < kFailureWaitMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    later->wait();
    return role;
}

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
    settle();
    EXPECT_TRUE(terminated()) << "no tray and no window: the program ends with the launch";
}

// The user watched the log and closed the window: it comes back on the games page with the
// card that says what went wrong in view.
TEST_F(AppLifetimeWindowTest, WithoutATrayALaunchThatFailsBehindTheClosedWindowBringsItBack) {
    openWithoutTray();
    startLaunch();
    driver.shell().setPage(LauncherPage::console);
    driver.picture();
    closeWindow();
    ASSERT_FALSE(driver.window().isVisible());
    driver.appShell().calls.clear();

    driver.launchFails(LaunchIssue::network);
    settle();
    EXPECT_FALSE(terminated()) << "the program would end without a word";
    EXPECT_TRUE(driver.window().isVisible());
    EXPECT_EQ(driver.shell().page(), LauncherPage::games);
    driver.picture();
    QQuickItem* card = driver.named(QStringLiteral("assistanceCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    QQuickItem* view = test::driver_detail::scrollingParent(card);
    ASSERT_NE(view, nullptr);
    const QRectF place = card->mapRectToItem(view, card->boundingRect());
    EXPECT_TRUE(place.top() >= 0 && place.bottom() <= view->height())
        << "the card lies at " << place.top() << ".." << place.bottom() << " of " << view->height();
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
    EXPECT_EQ(claimByALaterStart(name), SingleInstance::Role::handedOver) << "the later start ends";
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(driver.appShell().calls,
              (QStringList{QStringLiteral("unhide"), QStringLiteral("activate"),
                           QStringLiteral("front")}));
    EXPECT_TRUE(driver.appShell().windowsVisible);
    // The window is back: the launch's end no longer ends the program.
    driver.launchEnds();
    settle();
    EXPECT_FALSE(terminated());
}

// The two ways a closed window is shown again: the tray icon, and a later start of the
// program, which hands over to the one that runs under `instanceName`.
struct WayBack {
    const char* name;
    std::function<void(MainWindowDriver&)> back;
};

std::vector<WayBack> waysBack(const QString& instanceName) {
    return {
        {"the tray icon", [](MainWindowDriver& d) { d.appShell().reopen(); }},
        {"a later start",
         [instanceName](MainWindowDriver& d) {
             QSignalSpy asked(d.instance, &SingleInstance::showRequested);
             ASSERT_EQ(claimByALaterStart(instanceName), SingleInstance::Role::handedOver);
             ASSERT_TRUE(asked.count() == 1 || asked.wait(kFailureWaitMilliseconds));
         }},
    };
}

TEST_F(AppLifetimeWindowTest, AWindowShownAgainRefreshesTheStatusAndOffersTheSetupAgain) {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("launcher.instance"));
    for (const WayBack& way : waysBack(name)) {
        SCOPED_TRACE(way.name);
        SingleInstance running(name);
        ASSERT_EQ(running.claim(), SingleInstance::Role::first);
        MainWindowDriver each;
        each.instance = &running;
        each.defaults.setValue(ContentViewModel::setupCompletedVersionKey, 0);
        ASSERT_TRUE(each.open());
        ASSERT_TRUE(each.shell().showSetup());
        each.press(Qt::Key_Escape); // not now: the setup stays unfinished
        ASSERT_FALSE(each.shell().showSetup());
        each.window().close();
        each.appShell().windowsVisible = false;
        settle();
        each.model.calls.clear();

        way.back(each);
        settle();
        EXPECT_TRUE(each.window().isVisible());
        EXPECT_TRUE(each.model.calls.contains(QStringLiteral("refreshStatus")))
            << each.model.calls.join(u' ').toStdString();
        EXPECT_TRUE(each.shell().showSetup()) << "the unfinished setup is offered again";
        EXPECT_TRUE(each.model.state.setupActive);
    }
}

// The setup left for later, a launch, the window closed and shown again: the launch keeps
// the window, the wizard waits until the first appearance after the launch.
TEST_F(AppLifetimeWindowTest, AWindowShownAgainDuringALaunchOffersTheSetupOnlyAfterIt) {
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("launcher.instance"));
    for (const WayBack& way : waysBack(name)) {
        SCOPED_TRACE(way.name);
        SingleInstance running(name);
        ASSERT_EQ(running.claim(), SingleInstance::Role::first);
        MainWindowDriver each;
        each.instance = &running;
        each.defaults.setValue(ContentViewModel::setupCompletedVersionKey, 0);
        ASSERT_TRUE(each.open());
        each.press(Qt::Key_Escape); // the setup is left for later
        ASSERT_FALSE(each.shell().showSetup());
        each.nextLaunch = Outcome::starts;
        each.click(each.named(QStringLiteral("launchButton")));
        ASSERT_TRUE(each.model.state.running);
        const auto closeAndComeBack = [&] {
            each.window().close();
            each.appShell().windowsVisible = false;
            settle();
            way.back(each);
            settle();
            ASSERT_TRUE(each.window().isVisible());
        };

        closeAndComeBack();
        EXPECT_FALSE(each.shell().showSetup()) << "the wizard opened over the running launch";
        EXPECT_EQ(each.named(QStringLiteral("setupWizard")), nullptr);
        EXPECT_FALSE(each.model.state.setupActive);
        EXPECT_TRUE(each.model.state.running);

        each.launchEnds();
        settle();
        EXPECT_FALSE(each.shell().showSetup()) << "only an appearance offers the setup";
        closeAndComeBack();
        EXPECT_TRUE(each.shell().showSetup()) << "the unfinished setup is offered again";
        EXPECT_TRUE(each.model.state.setupActive);
    }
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

TEST_F(AppLifetimeWindowTest, TheWindowComesBackWithTheFrameItWasLeftWith) {
    QString kept;
    {
        MainWindowDriver first;
        ASSERT_TRUE(first.open());
        EXPECT_EQ(first.window().size(), QSize(1120, 820)) << "the default, at the first start";
        first.window().setGeometry(QRect(30, 40, 1100, 800));
        first.window().close();
        kept = first.defaults.stringValue(WindowFrame::defaultsKey).value_or(QString());
        EXPECT_EQ(WindowFrame::parse(kept), QRect(30, 40, 1100, 800)) << kept.toStdString();
    }
    MainWindowDriver next;
    next.defaults.setValue(WindowFrame::defaultsKey, kept);
    ASSERT_TRUE(next.open());
    // The test screen is a desktop's, with room for the frame as it was left.
    ASSERT_TRUE(next.window().screen()->availableGeometry().contains(QRect(30, 40, 1100, 800)));
    EXPECT_EQ(next.window().geometry(), QRect(30, 40, 1100, 800));

    // Ending the program with the window open keeps its frame too.
    MainWindowDriver last;
    ASSERT_TRUE(last.open());
    last.window().setGeometry(QRect(10, 20, 1080, 790));
    last.endProgram();
    EXPECT_EQ(
        WindowFrame::parse(last.defaults.stringValue(WindowFrame::defaultsKey).value_or(QString())),
        QRect(10, 20, 1080, 790));
}

} // namespace
} // namespace hn
