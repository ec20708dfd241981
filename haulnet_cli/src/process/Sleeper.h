#pragma once

#include <chrono>
#include <functional>

namespace hn::cli {

// How the tool waits between polls and before starts. Injected so that tests run a 99-second
// countdown in no time; production code sleeps for real.
using Sleeper = std::function<void(std::chrono::milliseconds)>;

Sleeper realSleeper();

} // namespace hn::cli
