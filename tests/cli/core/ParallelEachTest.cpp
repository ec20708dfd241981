#include "core/ParallelEach.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hn::cli {
namespace {

// Every item runs exactly once, and no more threads take part than were allowed or than
// there are items.
TEST(ParallelEachTest, EveryItemRunsOnceOnNoMoreThreadsThanItemsOrAllowed) {
    struct Case {
        std::size_t count;
        std::size_t threads;
    };
    for (const Case& c :
         {Case{0, 4}, Case{1, 8}, Case{2, 64}, Case{1000, 3}, Case{1000, 1}, Case{50, 0}}) {
        std::vector<std::atomic<int>> runs(c.count);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        parallelEach(c.count, c.threads, [&](std::size_t i) {
            runs[i].fetch_add(1);
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (std::size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(runs[i].load(), 1) << c.count << "/" << c.threads << " item " << i;
        }
        EXPECT_LE(threads.size(), std::min(std::max(c.threads, std::size_t{1}), c.count))
            << c.count << "/" << c.threads;
    }
}

// The failure a plain loop would meet first is the one the caller gets, whichever thread
// met its own failure first; on one thread nothing after it runs.
TEST(ParallelEachTest, TheLowestFailingItemIsRethrown) {
    struct Case {
        std::size_t threads;
        std::set<std::size_t> failing;
        std::size_t reported;
    };
    const std::vector<Case> cases = {{1, {7, 3}, 3},
                                     {4, {0}, 0},
                                     {4, {40, 399}, 40},
                                     {8, {399, 398}, 398},
                                     {8, {5, 6, 7, 8}, 5}};
    for (const Case& c : cases) {
        std::atomic<std::size_t> highestRun{0};
        try {
            parallelEach(400, c.threads, [&](std::size_t i) {
                std::size_t seen = highestRun.load();
                while (i > seen && !highestRun.compare_exchange_weak(seen, i)) {
                }
                if (c.failing.count(i) == 0) {
                    return;
                }
                // The lowest failure comes late, so the others are met before it.
                if (i == c.reported && c.failing.size() > 1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "no failure for " << c.reported;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), std::to_string(c.reported));
        }
        if (c.threads == 1) {
            EXPECT_EQ(highestRun.load(), c.reported);
        }
    }
}

} // namespace
} // namespace hn::cli
