#pragma once

#include "engine/core/LaunchIssue.h"
#include "engine/l10n/LocalizedMessage.h"
#include "engine/session/LaunchStage.h"

#include <QString>
#include <optional>

namespace hn {

// How a launch run ends: what becomes of the shown issue, the status line and the console,
// and how the play session ends. LaunchRun::finish applies it in one order: the running
// flag falls, then the issue, the status, the console line and the session.
struct LaunchOutcome {
    enum class Issue {
        keep,        // as it is
        replace,     // `issue`, whatever was shown
        unlessShown, // `issue` only when none is shown (a classified one says more)
    };

    LaunchStage stage = LaunchStage::failed;
    std::optional<QString> reason; // for the failure report
    Issue issueChange = Issue::keep;
    LaunchIssue issue = LaunchIssue::unexpected;
    std::optional<LocalizedMessage> status;
    bool refreshStatus = false; // the readiness status instead of `status`
    std::optional<QString> line; // a console line, text already in the user's language
    // The line comes after the session has ended, so the attempt log leaves it out.
    bool lineAfterSession = false;

    // A failure that shows `issue` in place of whatever was shown.
    static LaunchOutcome failure(QString reason, LaunchIssue issue,
                                 std::optional<LocalizedMessage> status = std::nullopt,
                                 std::optional<QString> line = std::nullopt) {
        LaunchOutcome outcome;
        outcome.reason = std::move(reason);
        outcome.issueChange = Issue::replace;
        outcome.issue = issue;
        outcome.status = std::move(status);
        outcome.line = std::move(line);
        return outcome;
    }
};

} // namespace hn
