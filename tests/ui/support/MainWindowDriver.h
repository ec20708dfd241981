#pragma once

#include "engine/session/SessionActivity.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/servers/ScriptedServerList.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/fixtures/updates/ScriptedUpdateHost.h"
#include "ui/support/WindowDriver.h"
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
class MainWindowDriver : public WindowDriver {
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

    ContentViewModel& shell() const { return *m_app->window(); }
    ReportsViews& reports() const { return *m_app->reports(); }
    // What the window asked of the desktop (reveals, opened URLs).
    const FakeWorkspace& workspace() const { return m_workspace; }
    // The desktop shell: what it offers (a tray) and what it was asked.
    FakeAppShell& appShell() { return m_appShell; }

    // The model reports something, as it does all the time (the status
    // text, a readiness row): the views read the model again.
    void modelReports();
    // Opens `page` as the user would, and draws a frame, which lays the page out as the
    // screen would before the user acts.
    void showPage(LauncherPage page);
    // A launch attempt that failed at Steam is on record, with its failure report.
    void recordFailedAttempt();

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
    // Where a later start of the program finds this one; none by default.
    SingleInstance* instance = nullptr;
    // Whose information dictionary, pictures and release notes the window shows.
    std::optional<Bundle> bundle;
    // The engine as the update driver sees it once the window appears; none
    // by default, and then the driver refuses every change.
    std::shared_ptr<ScriptedEngineState> updateEngine;
    // The update driver's updater and backups; none by default: not configured.
    std::optional<AppUpdates::Options> updates;
    // The launch ends by itself (the game was quit).
    void launchEnds() { setRunning(false); }
    // The launch fails: it stops running, then tells its issue, as the launcher does.
    void launchFails(LaunchIssue issue) {
        setRunning(false);
        setIssue(issue);
    }
    // The program ends: the application and its window go.
    void endProgram() { m_app.reset(); }
    // A version check ends with a mismatch (the launch waits for the user's
    // word), or the waiting launch is decided.
    void setPending(bool pending);

private:
    void answer(const QString& call);
    void setIssue(std::optional<LaunchIssue> issue);
    void setRunning(bool running);

    FakeAppShell m_appShell;
    FakeWorkspace m_workspace;
    NotificationCenter m_center;
    std::unique_ptr<LauncherApp> m_app;
};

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
        .clock = clock(),
        .bundle = bundle,
        .servers = &servers,
        .updates = updates,
        .updateHost = updateEngine
                          ? std::function([engine = updateEngine]() -> std::unique_ptr<UpdateHost> {
                                return std::make_unique<ScriptedUpdateHost>(engine);
                            })
                          : nullptr,
        .reportSender = reportSender,
        .instance = instance,
    });
    if (!m_app->showMainWindow())
        return false;
    if (!attach(qobject_cast<QQuickWindow*>(m_app->engine()->rootObjects().constFirst())))
        return false;
    m_appShell.mainWindow = &window();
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

inline void MainWindowDriver::showPage(LauncherPage page) {
    shell().setPage(page);
    modelReports();
    picture();
}

inline void MainWindowDriver::recordFailedAttempt() {
    activity.begin(GameKind::ets2);
    activity.finish(LaunchStage::failed, QStringLiteral("steam"));
    activity.capture(QStringLiteral("launch_failed"));
}

} // namespace hn::test
