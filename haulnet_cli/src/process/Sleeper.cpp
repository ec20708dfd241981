/*
 * Supplies the sleeper that blocks the calling thread for the duration.
 */
#include "process/Sleeper.h"

#include <thread>

namespace hn::cli {

Sleeper realSleeper() {
    return [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
}

} // namespace hn::cli
