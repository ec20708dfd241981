/*
 * Lets the launch go on only with microphone access. Granted access passes straight to the next
 * step and a refusal ends the run with help in the console. An undecided state raises the running
 * flag and waits for the platform's answer, which either refuses or closes this run and has the
 * host begin a new one.
 */
#include "engine/launch/run/MicrophoneStep.h"

#include "engine/l10n/L.h"
#include "engine/launch/run/LaunchMessages.h"
#include "engine/launch/run/LaunchRun.h"
#include "engine/launch/run/LaunchRunHost.h"
#include "platform/core/MicrophoneAccess.h"

#include <QPointer>

namespace hn {

void MicrophoneStep::start() {
    switch (run().tools().microphone.status()) {
    case MicrophoneAuthorization::notDetermined:
        // A platform that still answers "not determined" after a grant is not asked again.
        if (host().microphoneGranted())
            break;
        request();
        return;
    case MicrophoneAuthorization::authorized:
        break;
    default:
        refuse();
        return;
    }
    run().next();
}

void MicrophoneStep::request() {
    run().setRunning(true);
    host().setStatus(LocalizedMessage(QStringLiteral("Mikrofonengedélyre vár")));
    run().tools().microphone.requestAccess(
        [this, alive = QPointer<LaunchRun>(&run())](bool granted) {
            // The run owns this step, so a live pointer to the run also vouches for `this`; it has
            // to be tested before any member is used.
            if (!alive || !alive->isLive())
                return;
            const LaunchRunHost::Turn turn(host());
            run().setRunning(false);
            if (!granted) {
                refuse();
                return;
            }
            // Taken before end(), since the host may let the run go in runEnded(), and this step
            // with it.
            LaunchRunHost& model = host();
            run().end();
            model.relaunchWithMicrophone();
        });
}

void MicrophoneStep::refuse() {
    run().finish(LaunchOutcome::failure(
        QStringLiteral("microphone_permission"), LaunchIssue::microphone,
        LocalizedMessage(QStringLiteral("Mikrofonengedély szükséges")),
        L(LaunchMessages::microphoneHelp)));
}

} // namespace hn
