#pragma once

#include "net/BufferPool.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hn::cli {

// The MD5s of the consecutive files of one download, made on a few threads. A file's bytes
// can only be hashed in order, so each file is hashed whole by one thread while the bytes of
// the files after it already go to others: the hashing keeps up with a connection that
// delivers faster than one core hashes. A thread is started only when a file finds none free,
// so a download of one file at a time costs one thread.
class FileDigests {
public:
    struct File;
    using Handle = std::shared_ptr<File>;

    struct Result {
        std::string digest;         // 32 lower-case hexadecimal digits
        std::exception_ptr failure; // instead, when the digest could not be made
    };

    explicit FileDigests(std::size_t maxThreads);
    ~FileDigests();
    FileDigests(const FileDigests&) = delete;
    FileDigests& operator=(const FileDigests&) = delete;

    // A new file, after every file begun before it.
    Handle begin();
    // The next piece of the file's bytes.
    void add(const Handle& file, BufferPiece piece);
    // The file has no more bytes.
    void end(const Handle& file);
    // The file's digest once its last piece is hashed; nothing when stopped before.
    std::optional<Result> wait(const Handle& file);

    // Nobody needs the digests of what is not hashed yet (a file before it failed): its
    // pieces are let go unhashed and its digest is empty.
    void skipRest();
    // Ends every thread; a waiting or later wait() gets nothing. Not from a hashing thread.
    void stop();

private:
    void run();
    void hash(std::unique_lock<std::mutex>& lock, File& file);

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable claimable_; // a file waits for a thread, or stop
    std::condition_variable finished_;  // a file's digest is made, or stop
    std::deque<Handle> unclaimed_;
    std::vector<Handle> hashing_; // so stop() can wake their threads
    std::size_t freeThreads_ = 0;
    bool skipping_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace hn::cli
