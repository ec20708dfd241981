/*
 * Sleeps in the calling thread until a chunk's time is up.
 */
#include "net/DownloadThrottle.h"

#include <thread>

namespace hn::cli {

DownloadThrottle::DownloadThrottle(long long kibPerSecond)
    : bytesPerSecond_(1024.0 * static_cast<double>(kibPerSecond)),
      chunkStart_(std::chrono::steady_clock::now()) {}

void DownloadThrottle::pace(std::size_t chunkSize) {
    // At 100 KiB per second, a chunk of 16384 bytes is due 0.16 s after chunkStart_.
    const auto due =
        chunkStart_ +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(chunkSize) / bytesPerSecond_));
    while (std::chrono::steady_clock::now() < due) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Counting from now, not from due, means a late chunk earns no burst afterwards.
    chunkStart_ = std::chrono::steady_clock::now();
}

} // namespace hn::cli
