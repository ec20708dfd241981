/*
 * Hashes several files at once, each on a single thread. begin queues a file, add and end feed it,
 * run claims files in the order they were begun, hash works through one file's pieces, and wait
 * hands over the result. One mutex guards the shared state, including the fields of each File, and
 * is released while bytes are hashed. Each file begun needs its end call, or its thread waits for
 * more pieces until stop.
 */
#include "net/FileDigests.h"

#include "net/Md5.h"

#include <algorithm>

namespace hn::cli {

struct FileDigests::File {
    std::deque<BufferPiece> pieces;
    bool ended = false;
    bool done = false;
    Result result;
    std::condition_variable changed; // a piece or the end came, or stop
};

FileDigests::FileDigests(std::size_t maxThreads)
    : maxThreads_(std::max<std::size_t>(maxThreads, 1)) {}

FileDigests::~FileDigests() {
    stop();
}

FileDigests::Handle FileDigests::begin() {
    auto file = std::make_shared<File>();
    {
        std::lock_guard lock(mutex_);
        unclaimed_.push_back(file);
        // A started thread counts as free until it claims a file, so it is weighed against the
        // files still queued. With two threads allowed, a second begin before the first claim sees
        // 1 free against 2 queued and starts another.
        if (freeThreads_ < unclaimed_.size() && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { run(); });
            ++freeThreads_;
        }
    }
    claimable_.notify_one();
    return file;
}

void FileDigests::add(const Handle& file, BufferPiece piece) {
    {
        std::lock_guard lock(mutex_);
        file->pieces.push_back(std::move(piece));
    }
    file->changed.notify_one();
}

void FileDigests::end(const Handle& file) {
    {
        std::lock_guard lock(mutex_);
        file->ended = true;
    }
    file->changed.notify_one();
}

std::optional<FileDigests::Result> FileDigests::wait(const Handle& file) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return file->done || stopping_; });
    // A digest finished before the stop is still handed out. It is moved out, so collect it once
    // per file.
    if (!file->done) {
        return std::nullopt;
    }
    return std::move(file->result);
}

void FileDigests::skipRest() {
    std::lock_guard lock(mutex_);
    skipping_ = true;
}

void FileDigests::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const Handle& file : hashing_) {
            file->changed.notify_all();
        }
    }
    claimable_.notify_all();
    finished_.notify_all();
    // Joined with the mutex released, since each thread needs it to see stopping_ and leave.
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void FileDigests::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        claimable_.wait(lock, [this] { return stopping_ || !unclaimed_.empty(); });
        if (stopping_) {
            return;
        }
        Handle file = std::move(unclaimed_.front());
        unclaimed_.pop_front();
        --freeThreads_;
        hashing_.push_back(file);
        hash(lock, *file);
        std::erase(hashing_, file);
        ++freeThreads_;
    }
}

// With the lock held on entry and exit; it is let go while bytes are hashed.
void FileDigests::hash(std::unique_lock<std::mutex>& lock, File& file) {
    std::optional<Md5> md5;
    std::exception_ptr failure;
    const auto attempt = [&](const auto& step) {
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    for (;;) {
        file.changed.wait(lock, [&] { return stopping_ || file.ended || !file.pieces.empty(); });
        if (stopping_) {
            return;
        }
        if (file.pieces.empty()) {
            break;
        }
        BufferPiece piece = std::move(file.pieces.front());
        file.pieces.pop_front();
        // After a failure the remaining pieces are still taken and dropped, so their buffers are
        // released and the loop reaches the end.
        const bool skip = skipping_ || failure;
        lock.unlock();
        if (!skip) {
            attempt([&] {
                if (!md5) {
                    md5.emplace();
                }
                md5->update(piece.data.get(), piece.size);
            });
        }
        piece = {}; // the buffer goes back to its pool before the lock is taken again
        lock.lock();
    }
    // skipping_ is never cleared, so a file that had pieces skipped for it also ends without a
    // digest.
    const bool skip = skipping_;
    lock.unlock();
    Result result;
    if (!skip && !failure) {
        attempt([&] {
            // A file without bytes made no Md5 in the loop, yet it gets the digest of empty input.
            if (!md5) {
                md5.emplace();
            }
            result.digest = md5->hexDigest();
        });
    }
    result.failure = failure;
    lock.lock();
    file.result = std::move(result);
    file.done = true;
    finished_.notify_all();
}

} // namespace hn::cli
