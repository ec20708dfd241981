/*
 * Spreads indexed work over threads that draw the next index from a shared counter. One mutex
 * guards the counter and the failure record while the threads run. The work itself runs outside
 * the lock, so items can overlap.
 */
#include "core/ParallelEach.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace hn::cli {

std::size_t availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
    }
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void parallelEach(std::size_t count, std::size_t threads,
                  const std::function<void(std::size_t index)>& work) {
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::mutex mutex;
    std::size_t next = 0;
    std::size_t firstFailed = none;
    std::exception_ptr failure;

    const auto run = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex);
                // If item 5 throws while item 3 still runs, no further index is handed out, but
                // item 3 finishes, and its own exception would replace that of item 5.
                if (next >= count || next > firstFailed) {
                    return;
                }
                index = next++;
            }
            try {
                work(index);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (index < firstFailed) {
                    firstFailed = index;
                    failure = std::current_exception();
                }
            }
        }
    };

    std::vector<std::jthread> helpers;
    // The caller is counted in: 8 threads for 3 items give 3, so two helpers start. A thread count
    // of 0 is taken as 1.
    const std::size_t helperCount = std::min(std::max(threads, std::size_t{1}), count);
    for (std::size_t i = 1; i < helperCount; ++i) {
        helpers.emplace_back(run);
    }
    run();
    // Destroying a jthread joins it, so failure can be read below without the lock.
    helpers.clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace hn::cli
