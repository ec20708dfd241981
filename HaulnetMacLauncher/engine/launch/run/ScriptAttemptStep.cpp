/*
 * Turns the reports of a script attempt into console lines, status changes and the outcome of the
 * run. startAttempt creates a ScriptAttempt, connects its signals to the handlers here and starts
 * it, so after that control comes back through signals. An end of the script closes the attempt
 * and finishes the run, while a load leaves the script running and stops just the watchdog. A
 * freeze either replaces the attempt with the next number or finishes the run and stops the
 * bottle. m_attempt holds the current attempt, which has to be dropped before another one takes
 * its place.
 */
#include "engine/launch/run/ScriptAttemptStep.h"

#include "engine/l10n/L.h"
#include "engine/launch/BackgroundProcess.h"
#include "engine/launch/run/Dispose.h"
#include "engine/launch/run/LaunchMessages.h"
#include "engine/launch/run/LaunchRun.h"
#include "engine/launch/run/LaunchRunHost.h"
#include "engine/launch/run/LaunchTiming.h"
#include "engine/launch/run/ScriptAttempt.h"
#include "engine/session/SessionActivity.h"

namespace hn {
namespace {

// After the last recovery has frozen too: the bottle's Wine server is stopped, and the
// status line tells when it has ended, if the model is still there.
void stopBottleAfterFreeze(LaunchRunHost& host, QPointer<QObject> model,
                           const LaunchEnvironment::Inputs& machine) {
    // The result is the text of a failed start; the callback runs later, when the stop command has
    // ended. The host may be gone by then, so it is touched there only after `model` has been
    // found alive.
    const auto failure = BackgroundProcess::start(
        machine.wineServerPath, {QStringLiteral("-k")},
        LaunchEnvironment::processEnvironment(machine), [&host, model] {
            if (model)
                host.setStatus(LocalizedMessage(QStringLiteral("Betöltési fagyás – leállítva")));
        });
    if (!failure)
        return;
    host.setStatus(LocalizedMessage(QStringLiteral("Betöltési fagyás")));
    host.appendLog(L("A palack automatikus leállítása nem sikerült: %@\n", *failure));
}

} // namespace

ScriptAttemptStep::~ScriptAttemptStep() {
    dropAttempt();
}

void ScriptAttemptStep::start() {
    startAttempt(0, run().mode);
}

void ScriptAttemptStep::stop() {
    dropAttempt();
}

void ScriptAttemptStep::startAttempt(int number, BottleLaunchMode mode) {
    const LaunchTiming& timing = run().tools().timing;
    ScriptAttempt::Inputs inputs;
    inputs.places = run().places;
    inputs.arguments = run().arguments;
    inputs.mode = mode;
    inputs.number = number;
    inputs.statusInterval = timing.statusInterval;
    inputs.watchdog = timing.watchdog;
    inputs.clock = timing.clock;
    // The run is the parent of the attempt, while the script process goes to the run's own parent,
    // which lets a script that is left to end by itself outlast the run.
    auto* attempt = new ScriptAttempt(
        std::move(inputs), [&run = run()] { return run.isLive() && run.isRunning(); },
        run().parent(), &run());
    // Kept before start(), because the handlers reach the attempt through m_attempt.
    m_attempt = attempt;
    // The attempt is also the context of these connections, so they go with it and a replaced
    // attempt cannot call into this step once it is deleted.
    QObject::connect(attempt, &ScriptAttempt::output, attempt,
                     [this](const QString& text) { host().appendLog(text); });
    QObject::connect(attempt, &ScriptAttempt::endedWithStatus, attempt, [this](int code) {
        const LaunchRunHost::Turn turn(host());
        endWithStatus(code);
    });
    QObject::connect(attempt, &ScriptAttempt::endedWithoutStatus, attempt, [this] {
        const LaunchRunHost::Turn turn(host());
        endWithoutStatus();
    });
    QObject::connect(attempt, &ScriptAttempt::gameLoaded, attempt,
                     [this](FreezeWatchdog::LoadSource source) {
                         const LaunchRunHost::Turn turn(host());
                         gameLoaded(source);
                     });
    // The parameter hides the method of the same name, hence the explicit `this` in the call.
    QObject::connect(attempt, &ScriptAttempt::froze, attempt, [this](int froze) {
        const LaunchRunHost::Turn turn(host());
        this->froze(froze);
    });
    const auto failure = attempt->start();
    if (!failure)
        return;
    run().finish(LaunchOutcome::failure(QStringLiteral("launch"), LaunchIssue::unexpected,
                                        LocalizedMessage(QStringLiteral("Indítási hiba")),
                                        L("HIBA: %@\n", *failure)));
}

void ScriptAttemptStep::dropAttempt() {
    // recover() comes here from inside the attempt's own froze signal, so the attempt must not be
    // deleted on the spot.
    dispose(m_attempt);
}

void ScriptAttemptStep::endWithStatus(int exitCode) {
    // Closing reports the last console lines, so it comes before finish() to keep them ahead of
    // the closing line of the outcome. Exit code 3, for example, then gives the reason "exit_3",
    // and 0 gives the finished stage without a reason.
    m_attempt->close();
    LaunchOutcome outcome;
    if (exitCode == 0) {
        outcome.stage = LaunchStage::finished;
        outcome.status = LocalizedMessage(QStringLiteral("A játék bezárult"));
        outcome.line = L("\nA beépített konzol folyamata befejeződött.\n");
    } else {
        outcome.reason = QStringLiteral("exit_%1").arg(exitCode);
        outcome.issueChange = LaunchOutcome::Issue::unlessShown;
        outcome.status = LocalizedMessage::make(QStringLiteral("Hiba (kód: %d)"), exitCode);
        outcome.line = L(LaunchMessages::failedExit, exitCode);
    }
    run().finish(outcome);
}

void ScriptAttemptStep::endWithoutStatus() {
    m_attempt->close();
    LaunchOutcome outcome;
    outcome.reason = QStringLiteral("launcher_exit");
    outcome.issueChange = LaunchOutcome::Issue::unlessShown;
    outcome.status = LocalizedMessage(QStringLiteral("Az indítófolyamat váratlanul leállt"));
    outcome.line = L("HIBA: A beépített konzol állapotjelzés nélkül leállt.\n");
    run().finish(outcome);
}

void ScriptAttemptStep::gameLoaded(FreezeWatchdog::LoadSource source) {
    host().setStatus(LocalizedMessage(QStringLiteral("A játék betöltött")));
    host().activity().loaded();
    // Marked before the issue is cleared and the line below is appended: LauncherModel::appendLog
    // classifies the end of the console until the game has loaded, and could otherwise raise an
    // issue again from older lines.
    run().markGameLoaded();
    host().setIssue(std::nullopt);
    host().hideForGame();
    host().appendLog(source == FreezeWatchdog::LoadSource::clientLog
                         ? L("A fagyásfigyelő sikeres Haulnet-indítást észlelt.\n")
                         : L("A fagyásfigyelő sikeres betöltést észlelt.\n"));
    // The monitor and the process go on, so the end of the game still arrives as an end of the
    // script.
    m_attempt->stopWatchdog();
}

void ScriptAttemptStep::froze(int attempt) {
    if (FreezeWatchdog::recoveryAfter(attempt))
        recover(attempt);
    else
        giveUp();
}

void ScriptAttemptStep::recover(int attempt) {
    host().activity().retry();
    // A freeze of attempt 0 starts attempt 1 and shows "(1/3)".
    const int next = attempt + 1;
    host().appendLog(L(LaunchMessages::freezeRetry, next));
    host().setStatus(
        LocalizedMessage::make(QStringLiteral("Automatikus újrapróbálkozás (%d/3)"), next));
    // The old attempt goes before startAttempt overwrites m_attempt; otherwise it would stay alive
    // as a child of the run and go on reporting beside the new one.
    dropAttempt();
    host().appendLog(L(LaunchMessages::recoveryStart));
    host().setStatus(LocalizedMessage(QStringLiteral("Palackleállítás és 8 mp várakozás")));
    startAttempt(next, BottleLaunchMode::recovery);
}

void ScriptAttemptStep::giveUp() {
    host().appendLog(L(LaunchMessages::freezeFinal));
    // finish() may take the run and this step with it, so the host, the guard pointer and a copy
    // of the machine's paths are taken first, and no member is used after it. The bottle is
    // stopped last, so that its status lines come after the outcome.
    LaunchRunHost& model = host();
    const QPointer<QObject> alive = run().parent();
    const LaunchEnvironment::Inputs machine = run().places.machine;
    LaunchOutcome outcome;
    outcome.reason = QStringLiteral("startup_freeze");
    run().finish(outcome);
    stopBottleAfterFreeze(model, alive, machine);
}

} // namespace hn
