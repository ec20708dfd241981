/*
 * Runs one launch script in a terminal process and reports how it went through signals. start()
 * writes the script, starts the shell, then sets the status monitor and the freeze watchdog beside
 * it. The monitor settles how the attempt ended, even when the process stops first. An attempt is
 * left in one of two ways: close() lets the process run on by itself, while cancel() terminates
 * it.
 */
#include "engine/launch/run/ScriptAttempt.h"

#include "engine/graphics/CompatibilityProfile.h"
#include "engine/launch/LaunchFiles.h"
#include "engine/launch/LaunchScript.h"
#include "engine/launch/LaunchStatusMonitor.h"
#include "engine/launch/run/Dispose.h"
#include "platform/core/PtyProcess.h"

namespace hn {
namespace {

const QString shellPath = QStringLiteral("/bin/zsh");

} // namespace

ScriptAttempt::ScriptAttempt(Inputs inputs, std::function<bool()> isLive, QObject* processOwner,
                             QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_isLive(std::move(isLive)),
      m_processOwner(processOwner) {}

// After close() there is no process left to cancel, so the script keeps running when the attempt
// goes.
ScriptAttempt::~ScriptAttempt() {
    cancel();
}

std::optional<QString> ScriptAttempt::start() {
    const LaunchEnvironment::Inputs& machine = m_inputs.places.machine;
    const QString data = machine.applicationDataDirectory;
    // A new id for each attempt, so that a status left by an earlier one is not taken for this
    // one's.
    const LaunchFiles files(data, QUuid::createUuid());
    LaunchScript::Inputs script;
    script.mode = m_inputs.mode;
    script.bottle = machine.bottlePath;
    script.wineServer = machine.wineServerPath;
    script.directory = machine.cliDirectory.value_or(data);
    script.cli = m_inputs.places.cliPath;
    script.arguments = m_inputs.arguments;
    script.environment = LaunchEnvironment::scriptVariables(machine);
    script.statusPath = files.statusPath();
    script.restartMarkerPath = CompatibilityProfile::restartMarker(data, machine.bottlePath);
    try {
        // Comes before the process is made, so a failed write returns with nothing to undo.
        files.writeScript(LaunchScript::render(script));
    } catch (const LaunchFileError& error) {
        return error.description();
    }

    // Belongs to the outer owner and not to the attempt, which lets the process outlive it after
    // close().
    auto* process = new PtyProcess(m_processOwner);
    process->setEnvironment(LaunchEnvironment::scriptProcessEnvironment(machine.launcher));
    connect(process, &PtyProcess::outputReceived, this, [this](const QByteArray& bytes) {
        // The decoder keeps state between chunks, so a chunk may give no text yet; what it still
        // holds comes out in close().
        const QString text = m_decoder.decode(bytes);
        if (!text.isEmpty())
            emit output(text);
    });
    connect(process, &PtyProcess::finished, this, [this, process] { takeProcessEnd(process); });
    if (!process->start(shellPath, {files.scriptPath()})) {
        const QString error = process->errorString();
        process->disconnect(this);
        process->deleteLater();
        return error;
    }
    // Set only once the shell has started. On the failure path above, neither monitor nor watchdog
    // exists yet, and the caller gets just the error text.
    m_process = process;
    startMonitor(files);
    startWatchdog();
    return std::nullopt;
}

void ScriptAttempt::startMonitor(const LaunchFiles& files) {
    auto* monitor = new LaunchStatusMonitor(files, m_isLive, m_inputs.statusInterval, this);
    connect(monitor, &LaunchStatusMonitor::statusRead, this, &ScriptAttempt::endedWithStatus);
    connect(monitor, &LaunchStatusMonitor::endedWithoutStatus, this,
            &ScriptAttempt::endedWithoutStatus);
    m_monitor = monitor;
    monitor->start();
}

void ScriptAttempt::startWatchdog() {
    FreezeWatchdog::Inputs inputs;
    inputs.gameLogPath = m_inputs.places.gameLog;
    inputs.clientLogDirectory = m_inputs.places.clientLogDirectory;
    inputs.attempt = m_inputs.number;
    auto* watchdog =
        new FreezeWatchdog(inputs, m_isLive, m_inputs.clock, m_inputs.watchdog, this);
    connect(watchdog, &FreezeWatchdog::gameLoaded, this,
            [this](FreezeWatchdog::LoadSource source) {
                // Asked again at delivery, so a signal of the watchdog does not reach a launch
                // that has ended meanwhile.
                if (m_isLive())
                    emit gameLoaded(source);
            });
    connect(watchdog, &FreezeWatchdog::startupFroze, this, [this](int attempt) {
        if (m_isLive())
            emit froze(attempt);
    });
    m_watchdog = watchdog;
    watchdog->start();
}

void ScriptAttempt::takeProcessEnd(PtyProcess* process) {
    process->deleteLater();
    // The end of a process that is no longer the current one only frees it.
    if (m_process != process)
        return;
    // Cleared before anyone is told, so a cancel() made in answer to the end finds no process to
    // terminate.
    m_process.clear();
    // The monitor decides: a valid status is taken at its next pass; without one the
    // script can no longer write it, and the attempt ends here.
    if (m_monitor)
        m_monitor->scriptEnded();
    else
        emit endedWithoutStatus();
}

void ScriptAttempt::close() {
    // The last lines belong to the attempt and to its failure record.
    if (m_process)
        m_process->readPending();
    // Only after readPending(), whose bytes still pass through the decoder.
    const QString rest = m_decoder.finish();
    if (!rest.isEmpty())
        emit output(rest);
    dispose(m_watchdog);
    dispose(m_monitor);
    if (!m_process)
        return;
    // This also cuts the link to takeProcessEnd(), which would have freed the process; the
    // connection below takes over, and the process deletes itself when it finishes.
    m_process->disconnect(this);
    connect(m_process, &PtyProcess::finished, m_process, &QObject::deleteLater);
    m_process.clear();
}

// Ends only the freeze detection; the script and the status monitor go on.
void ScriptAttempt::stopWatchdog() {
    dispose(m_watchdog);
}

// May be called repeatedly: the first call clears all three pointers, and the next one, such as
// the destructor's, finds nothing to do.
void ScriptAttempt::cancel() {
    dispose(m_watchdog);
    dispose(m_monitor);
    if (!m_process)
        return;
    // Its end is no news any more; the terminal layer reaps it.
    m_process->disconnect(this);
    m_process->terminate();
    m_process->deleteLater();
    m_process.clear();
}

} // namespace hn
