#pragma once

#include "net/BufferPool.h"
#include "net/DownloadedFileWriter.h"
#include "net/FileDigests.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

namespace hn::cli {

// One file of a download, as the background stages need it before its answer arrives.
struct FileToStore {
    std::string url; // the HTTPS address, for the debug line
    std::string destination;
    std::string label;     // of the progress line, "[n/t] Get: name"
    std::string shownName; // of the result line
    std::string md5;       // expected
};

// Stores the bodies of consecutive downloads in the background, so the receiving thread only
// copies bytes and can already request the next file while the last one is still being
// hashed and written: a few threads hash the files (each file whole on one of them, so the
// hashing keeps up with the connection), and one thread writes every byte to its file.
// Everything a file shows (its debug line, progress and result lines, a mismatch error) comes
// from the writing thread in list order, exactly as if the files were fetched one by one.
// Once a file fails, nothing after it is stored or shown; the caller stops at its next drain.
// The bytes wait in a fixed number of reusable buffers, shared by the writer and the hasher;
// when all of them are taken, append blocks, which keeps the memory bounded whatever the
// speed of the disk or the hashing.
class DownloadPipeline {
public:
    struct Outcome {
        std::size_t stored = 0; // files written and verified since the last drain, in order
        bool failed = false;    // the file after those failed; its result and error are shown
    };

    DownloadPipeline();
    ~DownloadPipeline();
    DownloadPipeline(const DownloadPipeline&) = delete;
    DownloadPipeline& operator=(const DownloadPipeline&) = delete;

    // The next file: its debug line is logged and its folder created, in turn.
    void announce(FileToStore file);
    // Its answer is a 200: the file is created or truncated.
    void open(std::optional<std::uint64_t> total, std::optional<std::int64_t> lastModified);
    // A piece of its body, copied.
    void append(std::string_view bytes);
    // The whole body is in: the file is closed and its MD5 compared with the expected one.
    void close();
    // The body broke off: the partial body is dropped and the old copy kept.
    void abandon();

    // Whether a file has failed; cheap, for the receiving side to stop early.
    bool failed() const { return failed_.load(std::memory_order_relaxed); }

    // Waits until everything handed over is done. A file that could not be stored throws
    // FatalError, as another host would not fix that.
    Outcome drain();

private:
    struct Announce {
        FileToStore file;
    };
    struct Open {
        std::optional<std::uint64_t> total;
        std::optional<std::int64_t> lastModified;
        FileDigests::Handle digest;
    };
    struct Chunk {
        BufferPiece piece;
    };
    struct End {
        bool complete = false;
    };
    using Step = std::variant<Announce, Open, Chunk, End>;

    // 4 MiB in all, in pieces large enough that handing one over costs nothing next to it.
    static constexpr std::size_t bufferSize = 256 * 1024;
    static constexpr std::size_t bufferCount = 16;

    void endBody(bool complete);
    void handOver(Step step);
    void submitCurrent();
    void runWriter();
    void store(Step& step);
    void finishFile(const End& end);
    void fail(std::exception_ptr failure);
    void markFailed();     // with the lock held
    bool skipping() const; // with the lock held

    // First, so it outlives every holder of its buffers.
    BufferPool buffers_;
    FileDigests digests_;

    mutable std::mutex mutex_;
    std::condition_variable writeQueued_;
    std::condition_variable allDone_;
    std::deque<Step> toWrite_;
    std::uint64_t handedOver_ = 0;
    std::uint64_t done_ = 0;
    std::size_t stored_ = 0;
    bool mismatch_ = false;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::atomic<bool> failed_{false};

    // Owned by the receiving thread.
    BufferPiece current_;
    FileDigests::Handle currentDigest_;

    // Owned by the writing thread.
    std::optional<FileToStore> file_;
    std::optional<DownloadedFileWriter> writer_;
    FileDigests::Handle fileDigest_;

    std::thread writingThread_;
};

} // namespace hn::cli
