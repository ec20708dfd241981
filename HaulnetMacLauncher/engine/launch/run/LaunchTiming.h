#pragma once

#include "engine/launch/LaunchStatusMonitor.h"
#include "engine/probe/WineProcessProbe.h"
#include "engine/watchdog/FreezeWatchdog.h"

#include <chrono>

namespace hn {

// The waits of a launch. The defaults are the real ones; tests shorten them so
// that nothing waits 2, 3, 10 or 240 seconds.
struct LaunchTiming {
    std::chrono::milliseconds statusInterval = LaunchStatusMonitor::defaultInterval;
    FreezeWatchdogTiming watchdog{};
    FreezeWatchdog::Clock clock = FreezeWatchdog::systemClock();
    double probeTimeoutSeconds = WineProcessProbe::defaultTimeoutSeconds;
};

} // namespace hn
