#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace hn::cli {

// The filled part of a buffer of a BufferPool; copies share the buffer.
struct BufferPiece {
    std::shared_ptr<char[]> data;
    std::size_t size = 0;

    std::string_view bytes() const { return {data.get(), size}; }
};

// A fixed number of equal buffers, each handed out shared: a buffer comes back when its last
// holder lets it go, and take() waits while all of them are out, so the memory of a pipeline
// stays bounded whatever the speed of its slowest stage. Every buffer must be given back
// before the pool dies.
class BufferPool {
public:
    BufferPool(std::size_t bufferSize, std::size_t count);
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    std::size_t bufferSize() const { return bufferSize_; }

    // A free buffer (of undefined content), made only when none is free, so a small
    // download costs one of them.
    std::shared_ptr<char[]> take();

private:
    void giveBack(char* data);

    const std::size_t bufferSize_;
    const std::size_t count_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<char[]>> free_;
    std::size_t made_ = 0;
};

} // namespace hn::cli
