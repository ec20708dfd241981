#pragma once

#include "mods/Md5.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hn::cli {

// Writes bytes to an open file and feeds them to an MD5 on a worker thread, so hashing and
// writing overlap with whatever produces the bytes (receiving and decrypting a download).
// The bytes are copied into a few reusable buffers; when all of them wait for the worker,
// append blocks, which keeps the memory bounded whatever the speed of the disk.
class HashingFileWriter {
public:
    // `fd` stays owned by the caller and must stay open until finish or destruction.
    explicit HashingFileWriter(int fd);
    ~HashingFileWriter();
    HashingFileWriter(const HashingFileWriter&) = delete;
    HashingFileWriter& operator=(const HashingFileWriter&) = delete;

    // Queues a copy of `bytes`. A failure of an earlier write is rethrown here, so the
    // producer stops soon after the disk refused something.
    void append(std::string_view bytes);

    // Waits until everything appended is written; rethrows the first write failure.
    void flush();

    // Flushes, stops the worker and returns the MD5 of everything appended.
    std::string finish();

private:
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };

    static constexpr std::size_t bufferSize = 64 * 1024;
    static constexpr std::size_t bufferCount = 64;

    Buffer takeFreeBuffer();
    void submit(Buffer buffer);
    void rethrowFailure();
    void run();
    void store(const Buffer& buffer);
    void stop();

    int fd_;
    Md5 md5_;
    Buffer current_;
    std::mutex mutex_;
    std::condition_variable workQueued_;
    std::condition_variable bufferFreed_;
    std::deque<Buffer> queued_;
    std::vector<Buffer> free_;
    std::size_t allocated_ = 0;
    std::size_t inFlight_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
    std::thread worker_;
};

} // namespace hn::cli
