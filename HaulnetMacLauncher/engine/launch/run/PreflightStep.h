#pragma once

#include "engine/launch/run/LaunchStep.h"

#include <QString>

namespace hn {

class BottleProcessSnapshot;

// Before anything in the bottle is touched: the Windows processes of the bottle, probed off
// the main thread, and the bottle's graphics configuration. A game already running, a
// probe that fails or a configuration that cannot be applied ends the run and leaves Steam
// and the bottle alone; otherwise the probe and the configuration choose how the first
// attempt treats the bottle.
class PreflightStep : public LaunchStep {
public:
    using LaunchStep::LaunchStep;

    void start() override;

private:
    void take(const BottleProcessSnapshot& snapshot);
    void fail();
    // Ends the run as a failed preflight with `line` in the console.
    void fail(const QString& line);
};

} // namespace hn
