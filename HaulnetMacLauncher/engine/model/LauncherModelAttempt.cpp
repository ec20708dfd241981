// One launch attempt of LauncherModel: the script in its pseudo-terminal, the
// console, the status file, and the freeze watchdog with its recoveries.
// Every result of an attempt carries the attempt's token and is dropped once
// another attempt (or none) is the current one.
#include "engine/graphics/CompatibilityProfile.h"
#include "engine/l10n/L.h"
#include "engine/launch/BackgroundProcess.h"
#include "engine/launch/LaunchFiles.h"
#include "engine/launch/LaunchScript.h"
#include "engine/model/LaunchMessages.h"
#include "engine/model/LauncherModel.h"
#include "engine/profile/WindowPreferences.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/PtyProcess.h"

namespace hn {
namespace {

// Turns the argument list of a launch into a script file, runs it in a pseudo-terminal and follows
// it with two helpers: a monitor that waits for the exit status and a watchdog that looks for a
// loaded or frozen game. Their signals meet in closeAttempt, which ends the attempt and leaves one
// caller to tell the outcome, or in startupFroze, which starts the next attempt or gives up. The
// shared state is m_activeLaunchToken, m_isRunning and the pointers to the process and the two
// tasks. A new token has to be current before the old tasks are dropped, and the console has to be
// flushed before the token goes.
const QString shellPath = QStringLiteral("/bin/zsh");

// Stops a task of the model and lets it go once its current signal, if any, has returned.
template <typename Task> void dispose(QPointer<Task>& task) {
    // An empty pointer is fine here, so callers cancel without asking first whether a task exists.
    if (!task)
        return;
    task->cancel();
    task->disconnect();
    // The call can come from inside a signal of the task itself, as when gameLoaded cancels the
    // watchdog that reported it; a plain delete would destroy the sender while it is still
    // emitting.
    task->deleteLater();
    // A QPointer would turn null only at the real deletion, in a later turn of the event loop.
    // Clearing it now lets tests such as the one in takeLaunchProcessEnd see at once that no task
    // is left.
    task.clear();
}

} // namespace

// Environments ------------------------------------------------------------------

LaunchEnvironment::Inputs LauncherModel::environmentInputs() const {
    // Reads the model as it is at the moment of the call, so a bottle chosen between two calls
    // changes the result. The script's variables and the background processes are both built from
    // these inputs, which keeps them on the same bottle and programs.
    LaunchEnvironment::Inputs in;
    in.home = m_setup.paths.home;
    in.userName = LaunchEnvironment::currentUserName();
    in.launcher = m_setup.environment;
    in.temporaryDirectory = m_setup.paths.temporary;
    in.winePath = m_winePath;
    in.wineServerPath = m_wineServerPath;
    in.bottlePath = m_selectedBottlePath;
    in.cliDirectory = cliDirectory();
    in.applicationDataDirectory = applicationDataDirectory();
    return in;
}

QProcessEnvironment LauncherModel::processEnvironment() const {
    return LaunchEnvironment::processEnvironment(environmentInputs());
}

// The attempt's start -------------------------------------------------------------

void LauncherModel::startCLIProcess(const QStringList& arguments, const QUuid& token, int attempt,
                                    BottleLaunchMode mode) {
    // Starts attempt number `attempt` under `token`, which the caller has already made the current
    // one. Either the process, the monitor and the watchdog are all set up at the end, or
    // failStart has closed the launch and nothing is watched.
    const QString data = applicationDataDirectory();
    const LaunchFiles files(data, token);
    LaunchScript::Inputs script;
    script.mode = mode;
    script.bottle = m_selectedBottlePath;
    script.wineServer = m_wineServerPath;
    // Without a CLI folder the script works in the data folder.
    script.directory = cliDirectory().value_or(data);
    // The very path the readiness check found.
    script.cli = cliPath();
    script.arguments = arguments;
    script.environment = LaunchEnvironment::scriptVariables(environmentInputs());
    script.statusPath = files.statusPath();
    script.restartMarkerPath = CompatibilityProfile::restartMarker(data, m_selectedBottlePath);
    try {
        // The script is written before the earlier process is touched; when writing throws, the
        // launch ends here and no new process is made.
        files.writeScript(LaunchScript::render(script));
    } catch (const LaunchFileError& error) {
        failStart(error.description());
        return;
    }

    // Nothing more of an earlier attempt may reach the console.
    abandonLauncherProcess();
    // A decoder can hold an unfinished remainder, which flushConsole collects with finish(). A
    // fresh one keeps the tail of the earlier attempt from being joined to the first bytes of this
    // one.
    m_consoleDecoder = ConsoleDecoder();
    auto* process = new PtyProcess(this);
    process->setEnvironment(LaunchEnvironment::scriptProcessEnvironment(m_setup.environment));
    // The token is captured by value, so the output stays tied to the attempt that produced it
    // even after m_activeLaunchToken has moved on.
    connect(process, &PtyProcess::outputReceived, this, [this, token](const QByteArray& bytes) {
        takeConsoleOutput(token, m_consoleDecoder.decode(bytes));
    });
    connect(process, &PtyProcess::finished, this,
            [this, process, token] { takeLaunchProcessEnd(process, token); });
    // The shell gets the script as an argument and reads it, so the file needs no executable
    // permission.
    if (!process->start(shellPath, {files.scriptPath()})) {
        const QString error = process->errorString();
        process->disconnect(this);
        // The model is the parent of the process, so without this a process that failed to start
        // would stay until the model itself goes. The error text is taken first, while the object
        // is still in use.
        process->deleteLater();
        failStart(error);
        return;
    }
    m_launcherProcess = process;
    // The watchers come last: both ask isLive(token), and the monitor's end depends on
    // m_launcherProcess reporting to it.
    startTerminalStatusMonitor(files, token);
    startFreezeWatchdog(arguments, token, attempt);
}

// Closes a launch whose script could not be written or whose shell did not start. No exit status
// exists then, so the play session is recorded as failed with the reason "launch".
void LauncherModel::failStart(const QString& description) {
    setIsRunning(false);
    m_activeLaunchToken.reset();
    m_launcherProcess.clear();
    setStatusMessage(LocalizedMessage(QStringLiteral("Indítási hiba")));
    setIssue(LaunchIssue::unexpected);
    appendLog(L("HIBA: %@\n", description));
    m_activity->finish(LaunchStage::failed, QStringLiteral("launch"));
}

void LauncherModel::startTerminalStatusMonitor(const LaunchFiles& files, const QUuid& token) {
    // One monitor at a time: an older one would go on reading the status file of its own attempt.
    cancelStatusMonitor();
    auto* monitor = new LaunchStatusMonitor(
        files, [this, token] { return isLive(token); }, m_setup.timing.statusInterval, this);
    connect(monitor, &LaunchStatusMonitor::statusRead, this,
            [this, token](int code) { endWithStatus(token, code); });
    connect(monitor, &LaunchStatusMonitor::endedWithoutStatus, this,
            [this, token] { endWithoutStatus(token); });
    m_terminalStatusTask = monitor;
    monitor->start();
}

bool LauncherModel::isLive(const QUuid& token) const {
    // Both parts are needed. The token tells this attempt from a later one, and the flag turns
    // false as soon as the launch is stopped; an empty m_activeLaunchToken matches no token.
    return m_activeLaunchToken == token && m_isRunning;
}

// What the attempt reports ----------------------------------------------------------

void LauncherModel::takeConsoleOutput(const QUuid& token, const QString& text) {
    if (m_activeLaunchToken != token || text.isEmpty())
        return;
    appendLog(text);
}

void LauncherModel::takeLaunchProcessEnd(PtyProcess* process, const QUuid& token) {
    // The object is released first, since the early returns below would otherwise keep an outdated
    // process alive under its parent.
    process->deleteLater();
    if (m_launcherProcess != process)
        return;
    m_launcherProcess.clear();
    if (m_activeLaunchToken != token)
        return;
    // The monitor decides: a valid status is taken at its next pass; without one
    // the script can no longer write it, and the attempt ends here.
    if (m_terminalStatusTask)
        m_terminalStatusTask->scriptEnded();
    else
        endWithoutStatus(token);
}

// Collects what the terminal still holds, then what the decoder kept back. It has to run while the
// token is current, because bytes arriving through outputReceived are dropped by takeConsoleOutput
// otherwise.
void LauncherModel::flushConsole() {
    if (m_launcherProcess)
        m_launcherProcess->readPending();
    const QString rest = m_consoleDecoder.finish();
    if (!rest.isEmpty())
        appendLog(rest);
}

// Whether `token` was the attempt that ran; if so, it is over from here on and only its
// outcome remains to be told.
bool LauncherModel::closeAttempt(const QUuid& token) {
    if (m_activeLaunchToken != token)
        return false;
    // The last lines belong to the attempt and to its failure record.
    flushConsole();
    cancelWatchdog();
    cancelStatusMonitor();
    // Once the token is gone, a second report of the same attempt fails the test at the top, so
    // the status and the missing status cannot both be told.
    m_activeLaunchToken.reset();
    setIsRunning(false);
    return true;
}

void LauncherModel::endWithStatus(const QUuid& token, int exitCode) {
    if (!closeAttempt(token))
        return;
    if (exitCode == 0) {
        setStatusMessage(LocalizedMessage(QStringLiteral("A játék bezárult")));
        appendLog(L("\nA beépített konzol folyamata befejeződött.\n"));
        m_activity->finish(LaunchStage::finished);
        return;
    }
    // An issue set earlier in the attempt is more exact than `unexpected` and is kept. Exit code
    // 3, for example, gives the status "Hiba (kód: 3)" and the session reason "exit_3".
    if (!m_issue)
        setIssue(LaunchIssue::unexpected);
    setStatusMessage(LocalizedMessage::make(QStringLiteral("Hiba (kód: %d)"), exitCode));
    appendLog(L(LaunchMessages::failedExit, exitCode));
    m_activity->finish(LaunchStage::failed, QStringLiteral("exit_%1").arg(exitCode));
}

void LauncherModel::endWithoutStatus(const QUuid& token) {
    if (!closeAttempt(token))
        return;
    if (!m_issue)
        setIssue(LaunchIssue::unexpected);
    setStatusMessage(LocalizedMessage(QStringLiteral("Az indítófolyamat váratlanul leállt")));
    appendLog(L("HIBA: A beépített konzol állapotjelzés nélkül leállt.\n"));
    m_activity->finish(LaunchStage::failed, QStringLiteral("launcher_exit"));
}

void LauncherModel::cancelStatusMonitor() {
    dispose(m_terminalStatusTask);
}

void LauncherModel::cancelWatchdog() {
    dispose(m_watchdogTask);
}

void LauncherModel::dropAttemptTasks() {
    cancelWatchdog();
    cancelStatusMonitor();
    abandonLauncherProcess();
}

void LauncherModel::abandonLauncherProcess() {
    if (!m_launcherProcess)
        return;
    // Its end is no news any more; the terminal layer reaps it.
    m_launcherProcess->disconnect(this);
    m_launcherProcess->terminate();
    m_launcherProcess->deleteLater();
    m_launcherProcess.clear();
}

// The freeze watchdog -----------------------------------------------------------------

void LauncherModel::startFreezeWatchdog(const QStringList& arguments, const QUuid& token,
                                        int attempt) {
    // The argument list travels with the signal handler, so that a recovery starts the game with
    // the same arguments as the frozen attempt.
    cancelWatchdog();
    FreezeWatchdog::Inputs inputs;
    inputs.gameLogPath = gameLogURL();
    inputs.clientLogDirectory = multiplayerLogDirectory();
    inputs.attempt = attempt;
    auto* watchdog = new FreezeWatchdog(
        inputs, [this, token] { return isLive(token); }, m_setup.timing.clock,
        m_setup.timing.watchdog, this);
    connect(watchdog, &FreezeWatchdog::gameLoaded, this,
            [this, token](FreezeWatchdog::LoadSource source) {
                if (isLive(token))
                    gameLoaded(source);
            });
    connect(watchdog, &FreezeWatchdog::startupFroze, this, [this, token, arguments](int froze) {
        if (isLive(token))
            startupFroze(arguments, froze);
    });
    m_watchdogTask = watchdog;
    watchdog->start();
}

void LauncherModel::gameLoaded(FreezeWatchdog::LoadSource source) {
    setStatusMessage(LocalizedMessage(QStringLiteral("A játék betöltött")));
    didLoadGame();
    appendLog(source == FreezeWatchdog::LoadSource::clientLog
                  ? L("A fagyásfigyelő sikeres Haulnet-indítást észlelt.\n")
                  : L("A fagyásfigyelő sikeres betöltést észlelt.\n"));
    // Only the watchdog ends here. The status monitor goes on, since the exit of the game has
    // still to be reported.
    cancelWatchdog();
}

void LauncherModel::didLoadGame() {
    m_activity->loaded();
    m_gameStartupDetected = true;
    setIssue(std::nullopt);
    // m_hiddenForGame lets the application be hidden once and not again while the flag stands; it
    // is set even when no desktop service is there, so the warning does not repeat either.
    if (!m_windowPreferences->hideOnLaunch() || m_hiddenForGame)
        return;
    m_hiddenForGame = true;
    if (m_setup.desktop.hideApplication)
        m_setup.desktop.hideApplication();
    else
        qWarning("LauncherModel: no desktop service to hide the application with");
}

void LauncherModel::startupFroze(const QStringList& arguments, int attempt) {
    if (FreezeWatchdog::recoveryAfter(attempt))
        recoverFrozenStartup(arguments, attempt);
    else
        giveUpFrozenStartup();
}

void LauncherModel::recoverFrozenStartup(const QStringList& arguments, int attempt) {
    m_activity->retry();
    // After attempt 1 froze, `next` is 2, the status shows "(2/3)", and 2 is what the new watchdog
    // reports if that start freezes too.
    const int next = attempt + 1;
    appendLog(L(LaunchMessages::freezeRetry, next));
    setStatusMessage(
        LocalizedMessage::make(QStringLiteral("Automatikus újrapróbálkozás (%d/3)"), next));
    const QUuid token = QUuid::createUuid();
    // The new token is current before the old tasks go, so anything the frozen attempt still
    // delivers is already outdated. m_isRunning stays true throughout, which makes the new attempt
    // live at once.
    m_activeLaunchToken = token;
    dropAttemptTasks();
    appendLog(L(LaunchMessages::recoveryStart));
    setStatusMessage(LocalizedMessage(QStringLiteral("Palackleállítás és 8 mp várakozás")));
    startCLIProcess(arguments, token, next, BottleLaunchMode::recovery);
}

void LauncherModel::giveUpFrozenStartup() {
    appendLog(L(LaunchMessages::freezeFinal));
    m_activity->finish(LaunchStage::failed, QStringLiteral("startup_freeze"));
    // The watchers and the process go before the bottle is stopped, so the end of the script is
    // not reported as a second failure.
    dropAttemptTasks();
    m_activeLaunchToken.reset();
    setIsRunning(false);
    stopBottleAfterWatchdogFailure();
}

void LauncherModel::stopBottleAfterWatchdogFailure() {
    const auto failure =
        BackgroundProcess::start(m_wineServerPath, {QStringLiteral("-k")}, processEnvironment(),
                                 [self = QPointer<LauncherModel>(this)] {
                                     if (self)
                                         self->setStatusMessage(LocalizedMessage(
                                             QStringLiteral("Betöltési fagyás – leállítva")));
                                 });
    // A filled result is the error text of a failed start. An empty one means the process started,
    // and the status is left to the callback.
    if (!failure)
        return;
    setStatusMessage(LocalizedMessage(QStringLiteral("Betöltési fagyás")));
    appendLog(L("A palack automatikus leállítása nem sikerült: %@\n", *failure));
}

} // namespace hn
