/*
 * Gates the launch on the host's readiness, at two points of the road. At the request it first
 * clears the old issue and opens the session, so a failed check has a session to close. At the
 * verified start the session is already open, and a failure also writes a console line.
 */
#include "engine/launch/run/ReadinessStep.h"

#include "engine/l10n/L.h"
#include "engine/launch/run/LaunchMessages.h"
#include "engine/launch/run/LaunchRun.h"
#include "engine/launch/run/LaunchRunHost.h"
#include "engine/session/SessionActivity.h"

namespace hn {

void ReadinessStep::start() {
    if (m_moment == Moment::request) {
        host().setIssue(std::nullopt);
        host().activity().begin(host().game());
    } else if (host().launchBlocked()) {
        // An update or the setup wizard began meanwhile; the session stays open.
        run().end();
        return;
    }
    if (host().isReady()) {
        run().next();
        return;
    }
    LaunchOutcome outcome = LaunchOutcome::failure(QStringLiteral("missing_requirement"),
                                                   host().missingRequirement());
    outcome.refreshStatus = true;
    if (m_moment == Moment::verifiedStart)
        outcome.line = L(LaunchMessages::readinessFailed);
    run().finish(outcome);
}

} // namespace hn
