#include "kit/MemoryLimit.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace hn::testkit {
namespace {

// Reads on for ever, as a regression on an endless input does.
[[noreturn]] void growWithoutEnd() {
    try {
        std::string read;
        for (;;)
            read.append(std::size_t(1) << 16, 'z');
    } catch (const std::bad_alloc&) {
        std::fputs("out of memory\n", stderr);
        std::abort();
    }
}

// Without sanitizers the allocation throws std::bad_alloc; under AddressSanitizer its allocator
// reports "out of memory" and ends the process. Either way the growth ends at the limit.
TEST(MemoryLimitDeathTest, EndlessGrowthEndsAtTheLimitAndWorkWithinItGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const MemoryLimit limit(std::size_t(64) << 20);
            std::vector<char> within(std::size_t(8) << 20, 'w');
            std::fputs(within.back() == 'w' ? "within the budget\n" : "", stderr);
            growWithoutEnd();
        },
        "within the budget\n(.|\n)*out.of.memory");
}

TEST(MemoryLimitTest, TheLimitIsLiftedAgainAtTheEnd) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &before), 0);
    {
        const MemoryLimit limit(std::size_t(64) << 20);
        rlimit during{};
        ASSERT_EQ(::getrlimit(RLIMIT_DATA, &during), 0);
        EXPECT_LT(during.rlim_cur, before.rlim_cur);
    }
    rlimit after{};
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
}

} // namespace
} // namespace hn::testkit
