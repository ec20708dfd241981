#pragma once

#include <chrono>
#include <cstddef>

namespace hn::cli {

// Keeps a download at or below a rate: each chunk is held back until its share of the rate
// has passed since the previous one. libcurl stops reading meanwhile, so the sender slows
// down too.
class DownloadThrottle {
public:
    explicit DownloadThrottle(long long kibPerSecond);

    // Returns once `chunkSize` bytes are due at the rate.
    void pace(std::size_t chunkSize);

private:
    double bytesPerSecond_;
    std::chrono::steady_clock::time_point chunkStart_;
};

} // namespace hn::cli
