/*
 * Lends buffers out through shared pointers whose deleter, instead of freeing the memory, puts it
 * back on a free list and wakes one waiting taker.
 */
#include "net/BufferPool.h"

namespace hn::cli {

BufferPool::BufferPool(std::size_t bufferSize, std::size_t count)
    : bufferSize_(bufferSize), count_(count) {}

std::shared_ptr<char[]> BufferPool::take() {
    std::unique_ptr<char[]> data;
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return !free_.empty() || made_ < count_; });
        if (free_.empty()) {
            // Claimed under the lock before the memory exists, so two takers cannot both make the
            // last buffer allowed by count_.
            ++made_;
        } else {
            data = std::move(free_.back());
            free_.pop_back();
        }
    }
    if (!data) {
        try {
            data = std::make_unique_for_overwrite<char[]>(bufferSize_);
        } catch (...) {
            std::lock_guard lock(mutex_);
            --made_;
            throw;
        }
    }
    char* raw = data.release();
    return std::shared_ptr<char[]>(raw, [this](char* given) { giveBack(given); });
}

void BufferPool::giveBack(char* data) {
    {
        std::lock_guard lock(mutex_);
        free_.emplace_back(data);
    }
    freed_.notify_one();
}

} // namespace hn::cli
