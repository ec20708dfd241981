/*
 * Asks the compatibility service about the game's version before the launch goes on. start() notes
 * the game and its executable and queues the question; take() compares them with the host's
 * current ones when the answer comes, then moves to the next step, parks the launch or just ends
 * the run.
 */
#include "engine/launch/run/VersionCheckStep.h"

#include "engine/compat/CompatibilityService.h"
#include "engine/launch/run/LaunchRun.h"
#include "engine/launch/run/LaunchRunHost.h"
#include "platform/core/QueuedContinuation.h"

namespace hn {

void VersionCheckStep::start() {
    run().setRunning(true);
    host().setStatus(LocalizedMessage(QStringLiteral("compat.checking")));
    m_game = host().game();
    m_executable = host().gameExecutablePath();
    // With the run as the context, the result of a run that is gone is dropped.
    thenQueued(run().tools().compatibility.check(m_game, m_executable), &run(),
               [this](const CompatibilityResult& result) {
                   // The context covers a run that was deleted; this covers one that still exists
                   // but is no longer live.
                   if (!run().isLive())
                       return;
                   const LaunchRunHost::Turn turn(host());
                   take(result);
               });
}

void VersionCheckStep::take(const CompatibilityResult& result) {
    // Cleared ahead of the branches, so that neither an outdated nor a parked result leaves the
    // run marked as running.
    run().setRunning(false);
    if (host().game() != m_game || host().gameExecutablePath() != m_executable) {
        run().end();
        return;
    }
    host().setCompatibility(result);
    if (result.state == CompatibilityResult::State::compatible) {
        run().next();
        return;
    }
    host().park(m_game, m_executable, result);
    host().setStatus(LocalizedMessage(result.state == CompatibilityResult::State::mismatch
                                          ? QStringLiteral("compat.mismatch")
                                          : QStringLiteral("compat.unknown")));
    run().end();
}

} // namespace hn
