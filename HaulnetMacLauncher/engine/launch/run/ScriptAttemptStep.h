#pragma once

#include "engine/launch/run/LaunchStep.h"
#include "engine/probe/BottleLaunchMode.h"
#include "engine/watchdog/FreezeWatchdog.h"

#include <QPointer>

namespace hn {

class ScriptAttempt;

// The launch script's attempts: the first one in the mode the preflight chose, and after a
// loading freeze up to three recovery attempts that restart the whole bottle. The status
// file or the script's end ends the run; a load marks the session; a freeze after the last
// recovery gives up and stops the bottle.
class ScriptAttemptStep : public LaunchStep {
public:
    using LaunchStep::LaunchStep;
    ~ScriptAttemptStep() override;

    void start() override;
    void stop() override;
    bool prepares() const override { return false; }

private:
    void startAttempt(int number, BottleLaunchMode mode);
    void dropAttempt();
    void endWithStatus(int exitCode);
    void endWithoutStatus();
    void gameLoaded(FreezeWatchdog::LoadSource source);
    void froze(int attempt);
    void recover(int attempt);
    void giveUp();

    QPointer<ScriptAttempt> m_attempt;
};

} // namespace hn
