/*
 * Takes bytes on the caller's thread, then writes and hashes them on a worker thread. Buffers go
 * round in a circle: append fills current_, submit queues it, run stores it and puts it in free_,
 * and takeFreeBuffer hands it out again. mutex_ guards the queue, the free list, the counters and
 * failure_; current_ belongs to the calling side alone and has no lock, so append, flush and
 * finish must not run at the same time.
 */
#include "mods/HashingFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace hn::cli {

HashingFileWriter::HashingFileWriter(int fd) : fd_(fd), worker_([this] { run(); }) {}

// Buffers already queued are still handled, since run leaves only with an empty queue; bytes left
// in current_ are dropped.
HashingFileWriter::~HashingFileWriter() {
    stop();
}

void HashingFileWriter::append(std::string_view bytes) {
    if (failed_.load(std::memory_order_relaxed)) {
        rethrowFailure();
    }
    while (!bytes.empty()) {
        if (!current_.data) {
            current_ = takeFreeBuffer();
        }
        // With 65536 bytes to a buffer and none begun, 100000 bytes submit one buffer and leave
        // 34464 bytes waiting for the next append or flush.
        const std::size_t count = std::min(bufferSize - current_.size, bytes.size());
        std::memcpy(current_.data.get() + current_.size, bytes.data(), count);
        current_.size += count;
        bytes.remove_prefix(count);
        if (current_.size == bufferSize) {
            submit(std::move(current_));
            // Moving empties data but leaves size at 65536; without the reset, flush would submit
            // a buffer that has no memory.
            current_ = {};
        }
    }
}

void HashingFileWriter::flush() {
    if (current_.size > 0) {
        submit(std::move(current_));
        current_ = {};
    }
    std::unique_lock lock(mutex_);
    // inFlight_ also counts the buffer being stored, which is no longer in queued_.
    bufferFreed_.wait(lock, [this] { return inFlight_ == 0; });
    lock.unlock();
    rethrowFailure();
}

std::string HashingFileWriter::finish() {
    flush();
    stop();
    return md5_.hexDigest();
}

HashingFileWriter::Buffer HashingFileWriter::takeFreeBuffer() {
    std::unique_lock lock(mutex_);
    // Buffers are made only when needed, so a small file costs one of them.
    bufferFreed_.wait(lock,
                      [this] { return failure_ || !free_.empty() || allocated_ < bufferCount; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    if (free_.empty()) {
        ++allocated_;
        return Buffer{std::make_unique_for_overwrite<char[]>(bufferSize), 0};
    }
    Buffer buffer = std::move(free_.back());
    free_.pop_back();
    buffer.size = 0;
    return buffer;
}

void HashingFileWriter::submit(Buffer buffer) {
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(buffer));
        ++inFlight_;
    }
    workQueued_.notify_one();
}

void HashingFileWriter::rethrowFailure() {
    std::lock_guard lock(mutex_);
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void HashingFileWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        workQueued_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
        if (queued_.empty()) {
            return;
        }
        Buffer buffer = std::move(queued_.front());
        queued_.pop_front();
        // After a failure buffers are only passed back, so waiting callers wake and no later bytes
        // land after a gap.
        const bool skip = failure_ != nullptr;
        lock.unlock();
        std::exception_ptr failure;
        if (!skip) {
            try {
                store(buffer);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure) {
            failure_ = failure;
            failed_.store(true, std::memory_order_relaxed);
        }
        free_.push_back(std::move(buffer));
        --inFlight_;
        bufferFreed_.notify_all();
    }
}

void HashingFileWriter::store(const Buffer& buffer) {
    const char* data = buffer.data.get();
    std::size_t left = buffer.size;
    while (left > 0) {
        const ssize_t done = ::write(fd_, data, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category());
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    md5_.update(buffer.data.get(), buffer.size);
}

void HashingFileWriter::stop() {
    // finish and then the destructor both get here; the second call finds the worker already
    // joined.
    if (!worker_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workQueued_.notify_one();
    worker_.join();
}

} // namespace hn::cli
