/*
 * Looks at the bottle's processes before the launch changes anything in it. start() runs the probe
 * on a worker thread and its result comes back queued to the run's thread, where take() checks for
 * a running game, applies the graphics configuration and picks the launch mode. The configuration
 * is touched only after the game check has passed. Every failure goes through fail(), which ends
 * the run with one console line.
 */
#include "engine/launch/run/PreflightStep.h"

#include "engine/graphics/CompatibilityProfile.h"
#include "engine/l10n/L.h"
#include "engine/launch/run/BottleConfiguration.h"
#include "engine/launch/run/LaunchMessages.h"
#include "engine/launch/run/LaunchRun.h"
#include "engine/launch/run/LaunchRunHost.h"
#include "engine/launch/run/LaunchTiming.h"
#include "engine/probe/WineProcessProbe.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/QueuedContinuation.h"

#include <QtConcurrent>

namespace hn {

void PreflightStep::start() {
    host().setStatus(LocalizedMessage(QStringLiteral("Futó Steam ellenőrzése…")));
    host().activity().transition(LaunchStage::steam);
    // Stays raised when the step goes on to next(); on a failure finish() lowers it.
    run().setRunning(true);

    const LaunchPlaces& places = run().places;
    QProcessEnvironment environment = LaunchEnvironment::processEnvironment(places.machine);
    // The probe runs without the graphics profile's variables.
    for (const QString& name : CompatibilityProfile::environment().keys())
        environment.remove(name);
    const double timeout = run().tools().timing.probeTimeoutSeconds;
    m_probeStop = std::make_shared<WineProcessProbe::Stop>();
    // The worker gets copies and a shared stop flag, never `this`, so it touches nothing of the
    // step while the main thread goes on.
    m_probe = QtConcurrent::run([wine = places.machine.winePath, environment, timeout,
                                 temporary = run().tools().temporaryFolder, stop = m_probeStop] {
        return WineProcessProbe::read(wine, environment, temporary, timeout, stop);
    });
    thenQueued(m_probe, &run(), [this](QFuture<BottleProcessSnapshot> probe) {
        // An empty stop flag tells the destructor that there is no probe left to wait for.
        m_probeStop.reset();
        // With the run as the context, the result of a run that is gone is dropped.
        if (!run().isLive())
            return;
        const LaunchRunHost::Turn turn(host());
        // result() throws again what the probe threw on its thread. Exceptions that leave take()
        // land here too, including those of steps it started through next().
        try {
            const BottleProcessSnapshot snapshot = probe.result();
            take(snapshot);
        } catch (...) {
            fail();
        }
    });
}

PreflightStep::~PreflightStep() {
    if (!m_probeStop)
        return;
    // Has to be raised before the wait below, or the destructor would sit out the rest of the
    // probe, up to its timeout.
    m_probeStop->requested = true;
    // Its error, "stopped", is nobody's news any more.
    static_cast<void>(endedInException(m_probe));
}

void PreflightStep::take(const BottleProcessSnapshot& snapshot) {
    if (snapshot.truckGameIsRunning()) {
        // Not built with failure(), as nothing failed: the stage is cancelled, there is no reason
        // for a report, and an issue already shown stays.
        LaunchOutcome outcome;
        outcome.stage = LaunchStage::cancelled;
        outcome.status = LocalizedMessage(QStringLiteral("A játék már fut"));
        outcome.line = L(LaunchMessages::gameAlreadyRuns);
        outcome.lineAfterSession = true;
        run().finish(outcome);
        return;
    }
    bool restartNeeded = false;
    try {
        const LaunchPlaces& places = run().places;
        // The answer tells whether the bottle must restart for the settings to take effect, and
        // feeds the choice of mode below.
        restartNeeded = BottleConfiguration::apply(places.machine.bottlePath,
                                                   places.machine.applicationDataDirectory);
    } catch (const BottleConfiguration::UnreadableFile& error) {
        // Kept apart from the other errors because it can name the file the user has to look at.
        fail(L(LaunchMessages::bottleConfigurationUnreadable, error.path()));
        return;
    } catch (const std::exception&) {
        fail();
        return;
    }
    // A game would have been caught above, so a mode is always given here.
    run().mode = BottleLaunchMode::normalLaunch(snapshot, restartNeeded)
                     .value_or(BottleLaunchMode::coldStart);
    switch (run().mode.value()) {
    case BottleLaunchMode::reuseSteam:
        host().appendLog(L(LaunchMessages::reuseSteam));
        host().setStatus(LocalizedMessage(QStringLiteral("Játék indítása a futó Steammel")));
        break;
    case BottleLaunchMode::profileChange:
        host().appendLog(L(LaunchMessages::profileChange));
        host().setStatus(LocalizedMessage(QStringLiteral("Grafikai beállítások alkalmazása")));
        break;
    default:
        host().appendLog(L(LaunchMessages::coldStart));
        host().setStatus(LocalizedMessage(QStringLiteral("Palackleállítás és 8 mp várakozás")));
        break;
    }
    run().next();
}

void PreflightStep::fail() {
    // The error's own text stays out: it says nothing the user can act on.
    fail(L(LaunchMessages::preflightFailed));
}

void PreflightStep::fail(const QString& line) {
    // The catch in start() can arrive here after a later step has already ended the run; that end
    // stands.
    if (!run().isLive())
        return;
    run().finish(LaunchOutcome::failure(
        QStringLiteral("preflight"), LaunchIssue::probe,
        LocalizedMessage(QStringLiteral("Indítás előtti ellenőrzés sikertelen")), line));
}

} // namespace hn
