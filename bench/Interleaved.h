#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace hn::bench {

// What the benchmarks that time a piece of work against its anchor, round by round, share.

inline double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace hn::bench
