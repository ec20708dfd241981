#pragma once

#include "engine/launch/run/LaunchStep.h"
#include "engine/probe/BottleProcessSnapshot.h"
#include "engine/probe/WineProcessProbe.h"

#include <QFuture>
#include <QString>
#include <memory>

namespace hn {

// Before anything in the bottle is touched: the Windows processes of the bottle, probed off
// the main thread, and the bottle's graphics configuration. A game already running, a
// probe that fails or a configuration that cannot be applied ends the run and leaves Steam
// and the bottle alone; otherwise the probe and the configuration choose how the first
// attempt treats the bottle.
class PreflightStep : public LaunchStep {
public:
    using LaunchStep::LaunchStep;
    // A probe still running (the program quits meanwhile) is ended and waited for, so no wine
    // outlives the launcher; its wine is killed, so the wait is short.
    ~PreflightStep() override;

    void start() override;

private:
    void take(const BottleProcessSnapshot& snapshot);
    void fail();
    // Ends the run as a failed preflight with `line` in the console.
    void fail(const QString& line);

    QFuture<BottleProcessSnapshot> m_probe;
    std::shared_ptr<WineProcessProbe::Stop> m_probeStop;
};

} // namespace hn
