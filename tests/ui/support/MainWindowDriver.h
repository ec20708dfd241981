#pragma once

#include "engine/session/SessionActivity.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/servers/ScriptedServerList.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/reports/ReportsViews.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace hn::test {

// The real main window, offscreen, with its real view models over scripted
// models that answer like the launcher would; the test drives it with mouse
// clicks at the controls' places and key presses, as a user does. The
// window's clock stands still unless the test moves it.
class MainWindowDriver {
public:
    // What the next launch request does.
    enum class LaunchOutcome {
        fails,  // the first missing requirement becomes the issue
        starts, // the launch runs
        parks,  // the launch waits for the user's word on the game version
    };

    MainWindowDriver();
    ~MainWindowDriver();

    // Builds and shows the window; false when it did not load.
    bool open();

    QQuickWindow& window() const { return *m_window; }
    ContentViewModel& shell() const { return *m_app->window(); }
    ReportsViews& reports() const { return *m_app->reports(); }
    // What the window asked of the desktop (reveals, opened URLs).
    const FakeWorkspace& workspace() const { return m_workspace; }

    // Every item of the window, in tree order, that `matches`.
    QList<QQuickItem*> items(const std::function<bool(QQuickItem*)>& matches) const;
    // The one visible item named `objectName`, or null.
    QQuickItem* named(const QString& objectName) const;
    // The one visible control (it has a clicked signal) whose `property`
    // reads `value`, below `within` (the whole window by default); null when
    // there is none or more than one.
    QQuickItem* control(const QString& value, const char* property = "text",
                        QQuickItem* within = nullptr) const;

    // The item's rectangle in the window, after its page was scrolled to it.
    QRect placeOf(QQuickItem* item);
    void click(QQuickItem* item);
    void doubleClick(QQuickItem* item);
    void clickAt(QPoint point);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // What the window shows now.
    QImage picture() const;

    void advanceClock(std::chrono::milliseconds span) { m_now += span; }
    // The model reports something, as it does all the time (the status
    // text, a readiness row): the views read the model again.
    void modelReports();

    ScriptedShellModel model;
    ScriptedGamesModel games;
    MemoryUserDefaults defaults{{{QStringLiteral("setupCompletedVersion"), 1},
                                 {QStringLiteral("microphoneOnboardingShown"), true}}};
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::authorized};
    ScriptedServerList servers;
    SessionActivity activity{defaults, {}};
    // The save panels answer with `panels.answer`.
    FakePanels panels;
    // The settings face the application made; null before open().
    ScriptedSettingsModel* settings = nullptr;
    // What a diagnostics report reads of the launcher and the machine.
    DiagnosticsInputs diagnostics;
    // Where failure reports go; none is sent unless a test scripts it.
    ReportSender reportSender;
    LaunchOutcome nextLaunch = LaunchOutcome::fails;

private:
    void answer(const QString& call);
    void setIssue(std::optional<LaunchIssue> issue);
    void setPending(bool pending);
    void setRunning(bool running);
    void settle() const;

    FakeAppShell m_appShell;
    FakeWorkspace m_workspace;
    NotificationCenter m_center;
    std::chrono::steady_clock::time_point m_now{};
    std::unique_ptr<LauncherApp> m_app;
    QQuickWindow* m_window = nullptr;
};

// What the driver needs to find and reach items.
namespace driver_detail {

inline void collect(QQuickItem* root, const std::function<bool(QQuickItem*)>& matches,
                    QList<QQuickItem*>& found) {
    for (QQuickItem* child : root->childItems()) {
        if (matches(child))
            found << child;
        collect(child, matches, found);
    }
}

// Shown on screen: the item and every item above it are visible.
inline bool shown(QQuickItem* item) {
    for (QQuickItem* each = item; each; each = each->parentItem()) {
        if (!each->isVisible())
            return false;
    }
    return true;
}

inline bool isControl(QQuickItem* item) {
    return item->metaObject()->indexOfSignal("clicked()") >= 0;
}

inline QQuickItem* scrollingParent(QQuickItem* item) {
    for (QQuickItem* each = item->parentItem(); each; each = each->parentItem()) {
        if (each->inherits("QQuickFlickable"))
            return each;
    }
    return nullptr;
}

inline QPoint centreOf(const QRect& rect) {
    return rect.center();
}

} // namespace driver_detail

inline MainWindowDriver::MainWindowDriver() {
    ScriptedShellModel::State ready;
    ready.ready = true;
    ready.statusText = QStringLiteral("status");
    model.state = ready;
    games.state.checks = ScriptedGamesModel::checksOf({true, true, true, true, true});
    model.answer = [this](const QString& call) { answer(call); };
    games.answer = [this](const QString& call) { answer(call); };
}

inline MainWindowDriver::~MainWindowDriver() {
    model.answer = nullptr;
    games.answer = nullptr;
}

inline bool MainWindowDriver::open() {
    m_app = std::make_unique<LauncherApp>(LauncherApp::Services{
        .model = model,
        .shell = m_appShell,
        .defaults = defaults,
        .microphone = GamesViews::statusReader(microphone),
        .center = m_center,
        .games = games,
        .microphoneAccess = microphone,
        .workspace = m_workspace,
        .activity = activity,
        .panels = panels,
        .settings = ScriptedSettingsModel::factory(&settings),
        .diagnosticsInputs = [this] { return diagnostics; },
        .clock = [this] { return m_now; },
        .servers = &servers,
        .reportSender = reportSender,
    });
    if (!m_app->showMainWindow())
        return false;
    m_window = qobject_cast<QQuickWindow*>(m_app->engine()->rootObjects().constFirst());
    if (!m_window || !QTest::qWaitForWindowExposed(m_window))
        return false;
    m_window->requestActivate();
    settle();
    return true;
}

// The launcher's side of each call, as far as the window can tell it.
inline void MainWindowDriver::answer(const QString& call) {
    if (call == QLatin1String("launchHaulnet")) {
        setIssue(std::nullopt);
        switch (nextLaunch) {
        case LaunchOutcome::fails:
            setIssue(LaunchIssue::steam);
            return;
        case LaunchOutcome::starts:
            setRunning(true);
            return;
        case LaunchOutcome::parks:
            setPending(true);
            return;
        }
    } else if (call == QLatin1String("confirmCompatibilityLaunch")) {
        setPending(false);
        setRunning(true);
    } else if (call.startsWith(QLatin1String("cancelCompatibilityLaunch"))) {
        setPending(false);
    } else if (call == QLatin1String("clearIssue")) {
        setIssue(std::nullopt);
    } else if (call == QLatin1String("stopBottle")) {
        setRunning(false);
    }
}

inline void MainWindowDriver::setIssue(std::optional<LaunchIssue> issue) {
    if (games.state.issue == issue)
        return;
    ScriptedGamesModel::State next = games.state;
    next.issue = issue;
    games.apply(next);
    modelReports();
}

inline void MainWindowDriver::setPending(bool pending) {
    ScriptedGamesModel::State details = games.state;
    details.pendingCompatibility =
        pending
            ? std::optional(CompatibilityResult{CompatibilityResult::State::mismatch,
                                                QStringLiteral("1.54.1.3"), QStringLiteral("1.53")})
            : std::nullopt;
    games.apply(details);
    ScriptedShellModel::State next = model.state;
    next.pendingCompatibility = pending;
    model.apply(next);
}

inline void MainWindowDriver::setRunning(bool running) {
    ScriptedShellModel::State next = model.state;
    next.running = running;
    next.statusText = running ? QStringLiteral("running") : QStringLiteral("status");
    model.apply(next);
}

inline void MainWindowDriver::modelReports() {
    model.apply(model.state);
}

inline void MainWindowDriver::settle() const {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline QList<QQuickItem*>
MainWindowDriver::items(const std::function<bool(QQuickItem*)>& matches) const {
    QList<QQuickItem*> found;
    driver_detail::collect(m_window->contentItem(), matches, found);
    return found;
}

inline QQuickItem* MainWindowDriver::named(const QString& objectName) const {
    const QList<QQuickItem*> found = items([&](QQuickItem* item) {
        return item->objectName() == objectName && driver_detail::shown(item);
    });
    return found.size() == 1 ? found.constFirst() : nullptr;
}

inline QQuickItem* MainWindowDriver::control(const QString& value, const char* property,
                                             QQuickItem* within) const {
    QList<QQuickItem*> found;
    driver_detail::collect(
        within ? within : m_window->contentItem(),
        [&](QQuickItem* item) {
            return driver_detail::isControl(item) && driver_detail::shown(item) &&
                   item->property(property) == value;
        },
        found);
    return found.size() == 1 ? found.constFirst() : nullptr;
}

inline QRect MainWindowDriver::placeOf(QQuickItem* item) {
    // A page that scrolls brings the item into view first, as the user would.
    if (QQuickItem* scroller = driver_detail::scrollingParent(item)) {
        const QRectF inView = item->mapRectToItem(scroller, item->boundingRect());
        const qreal contentY = scroller->property("contentY").toReal();
        if (inView.top() < 0 || inView.bottom() > scroller->height()) {
            // Within the bounds: beyond them the page would move back on
            // its own, over time.
            const qreal last = std::max<qreal>(0, scroller->property("contentHeight").toReal() -
                                                      scroller->height());
            scroller->setProperty("contentY",
                                  std::clamp<qreal>(contentY + inView.top() - 30, 0, last));
            settle();
        }
    }
    return item->mapRectToScene(item->boundingRect()).toAlignedRect();
}

inline void MainWindowDriver::click(QQuickItem* item) {
    clickAt(driver_detail::centreOf(placeOf(item)));
}

inline void MainWindowDriver::doubleClick(QQuickItem* item) {
    const QPoint at = driver_detail::centreOf(placeOf(item));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    // Between a user's two clicks the window lays itself out and draws
    // (what the first click brought up is in its place by then); the second
    // press still comes within the double-click interval.
    settle();
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    settle();
}

inline void MainWindowDriver::clickAt(QPoint point) {
    QTest::mouseClick(m_window, Qt::LeftButton, {}, point);
    settle();
}

inline void MainWindowDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window, key, modifiers);
    settle();
}

inline QImage MainWindowDriver::picture() const {
    return m_window->grabWindow();
}

} // namespace hn::test
