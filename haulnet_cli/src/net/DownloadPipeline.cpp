/*
 * Turns the calls of the receiving thread into a queue of steps that one writing thread carries
 * out in order, while the digest threads hash the same buffers. A stored file goes through
 * announce, open, append, then close or abandon; one whose answer is not stored gets no further
 * than announce. handedOver_ and done_ count the steps, and drain waits until they meet. The first
 * failure or mismatch is kept under mutex_ and makes the writer pass over the steps after it.
 */
#include "net/DownloadPipeline.h"

#include "core/Environment.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "core/ParallelEach.h"
#include "log/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace hn::cli {

namespace {

// Merges several lambdas into one callable, so std::visit picks the one whose parameter fits the
// step.
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

void createFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that already exists sets no error, though create_directories returns false for it,
    // so only the error code counts.
    if (error) {
        throw FatalError("Failed to create directory " + folder.string() + ": " +
                         osErrorText(error.value()));
    }
}

// A failure to store `destination` as the user is told of it.
std::exception_ptr storeFailure(const std::string& destination, std::exception_ptr failure) {
    // Rethrown only to learn its type: a FatalError already has its wording for the user and
    // passes unchanged, the others get the destination put in front.
    try {
        std::rethrow_exception(failure);
    } catch (const FatalError&) {
        return failure;
    } catch (const std::system_error& error) {
        return std::make_exception_ptr(FatalError("Failed to write " + destination + ": " +
                                                  osErrorText(error.code().value())));
    } catch (const std::exception& error) {
        return std::make_exception_ptr(
            FatalError("Failed to write " + destination + ": " + error.what()));
    } catch (...) {
        return std::make_exception_ptr(FatalError("Failed to write " + destination));
    }
}

void printResult(const std::string& name, const char* result) {
    // The carriage return goes back over the progress line, and 67 + 12 columns cover the 49 + 30
    // which that line takes.
    std::fputs(format("\r%-67s%12s\n", name.c_str(), result).c_str(), stdout);
    std::fflush(stdout);
}

// One connection brings a file's bytes a little faster than one core hashes them, so a few
// threads, each taking a whole file, keep up; more would only wait for bytes.
std::size_t hashingThreads() {
    return std::min<std::size_t>(availableCores(), 4);
}

} // namespace

// The writing thread is the last member, so everything runWriter uses exists before it starts.
DownloadPipeline::DownloadPipeline()
    : buffers_(bufferSize, bufferCount), digests_(hashingThreads()),
      writingThread_([this] { runWriter(); }) {}

DownloadPipeline::~DownloadPipeline() {
    {
        std::lock_guard lock(mutex_);
        // A writer busy with an earlier step sees this at the next one: it still empties the
        // queue, but skips what is in it.
        stopping_ = true;
    }
    writeQueued_.notify_one();
    digests_.stop(); // a writer waiting for a digest gets none and drops its file
    writingThread_.join();
}

void DownloadPipeline::announce(FileToStore file) {
    handOver(Announce{std::move(file)});
}

void DownloadPipeline::open(std::optional<std::uint64_t> total,
                            std::optional<std::int64_t> lastModified) {
    // The same handle goes to the hasher with each chunk and to the writer with this step, which
    // is how finishFile finds the digest of its file.
    currentDigest_ = digests_.begin();
    handOver(Open{total, lastModified, currentDigest_});
}

void DownloadPipeline::append(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!current_.data) {
            current_ = {buffers_.take(), 0};
        }
        // A 300 KiB piece arriving at an empty buffer fills it with 256 KiB, which are handed
        // over, and leaves 44 KiB in the next one.
        const std::size_t count = std::min(bufferSize - current_.size, bytes.size());
        std::memcpy(current_.data.get() + current_.size, bytes.data(), count);
        current_.size += count;
        bytes.remove_prefix(count);
        if (current_.size == bufferSize) {
            submitCurrent();
        }
    }
}

void DownloadPipeline::close() {
    endBody(true);
}

void DownloadPipeline::abandon() {
    endBody(false);
}

void DownloadPipeline::endBody(bool complete) {
    // The part-filled buffer must go out before the digest is ended and before End is queued, or
    // the tail of the body would be missing from both.
    submitCurrent();
    if (currentDigest_) {
        digests_.end(std::exchange(currentDigest_, nullptr));
    }
    handOver(End{complete});
}

DownloadPipeline::Outcome DownloadPipeline::drain() {
    std::unique_lock lock(mutex_);
    allDone_.wait(lock, [this] { return done_ == handedOver_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    const Outcome outcome{stored_, mismatch_};
    // Only the count starts over; failure_ and mismatch_ stay, so a pipeline that failed once says
    // so at each later drain.
    stored_ = 0;
    return outcome;
}

void DownloadPipeline::handOver(Step step) {
    {
        std::lock_guard lock(mutex_);
        toWrite_.push_back(std::move(step));
        ++handedOver_;
    }
    writeQueued_.notify_one();
}

void DownloadPipeline::submitCurrent() {
    // Nothing is collected when the body was empty or ended exactly at the end of a buffer.
    if (current_.size == 0) {
        return;
    }
    if (currentDigest_) {
        digests_.add(currentDigest_, current_);
    }
    // The exchange leaves current_ without a buffer, so the next append takes another one instead
    // of overwriting bytes that are still being read.
    handOver(Chunk{std::exchange(current_, {})});
}

bool DownloadPipeline::skipping() const {
    return failure_ || mismatch_ || stopping_;
}

void DownloadPipeline::markFailed() {
    // Relaxed order is enough, as the flag only tells the receiver to stop early; the outcome
    // itself is read under the lock.
    failed_.store(true, std::memory_order_relaxed);
    digests_.skipRest();
}

void DownloadPipeline::fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) {
        failure_ = failure;
    }
    markFailed();
}

void DownloadPipeline::runWriter() {
    std::unique_lock lock(mutex_);
    for (;;) {
        writeQueued_.wait(lock, [this] { return stopping_ || !toWrite_.empty(); });
        // An empty queue here means stopping_ is set, as the wait ends for no other reason.
        if (toWrite_.empty()) {
            break;
        }
        Step step = std::move(toWrite_.front());
        toWrite_.pop_front();
        const bool skip = skipping();
        // Disk writes and the wait for a digest run unlocked, so the receiver can go on queueing;
        // fail and finishFile take the lock themselves.
        lock.unlock();
        if (skip) {
            writer_.reset(); // a failed file is dropped; the copy on disk stays as it was
            fileDigest_.reset();
        } else {
            try {
                store(step);
            } catch (...) {
                writer_.reset();
                fail(storeFailure(file_ ? file_->destination : std::string(),
                                  std::current_exception()));
            }
        }
        step = End{}; // a chunk's buffer goes back to the pool
        lock.lock();
        // Skipped and failed steps are counted too, otherwise the two counts would never meet and
        // drain would wait forever.
        if (++done_ == handedOver_) {
            allDone_.notify_all();
        }
    }
    lock.unlock();
    writer_.reset();
}

void DownloadPipeline::store(Step& step) {
    std::visit(Overloaded{
                   [this](Announce& announce) {
                       writer_.reset();
                       fileDigest_.reset();
                       file_ = std::move(announce.file);
                       const std::filesystem::path destination(file_->destination);
                       logDebug("Downloading file " + file_->url + " to " +
                                destination.parent_path().string());
                       // The writer puts its temporary file into this folder, so it has to exist
                       // before the Open step.
                       createFolder(destination.parent_path());
                   },
                   [this](Open& open) {
                       fileDigest_ = std::move(open.digest);
                       writer_.emplace(file_->destination, file_->label, open.total,
                                       open.lastModified);
                   },
                   [this](const Chunk& chunk) {
                       if (writer_) {
                           writer_->write(chunk.piece.bytes());
                       }
                   },
                   [this](const End& end) { finishFile(end); },
               },
               step);
}

void DownloadPipeline::finishFile(const End& end) {
    const FileDigests::Handle digest = std::exchange(fileDigest_, nullptr);
    if (!writer_) {
        return;
    }
    // A body that broke off is neither compared nor committed; dropping the writer removes its
    // temporary file.
    if (!end.complete || !digest) {
        writer_.reset();
        return;
    }
    const auto result = digests_.wait(digest);
    if (!result) {
        writer_.reset(); // stopped before the digest was made: nothing is told of the file
        return;
    }
    if (result->failure) {
        std::rethrow_exception(result->failure);
    }
    // Closing comes before the commit, so a write error that only close reports still keeps the
    // old copy in place.
    writer_->finish();
    if (result->digest != file_->md5) {
        writer_.reset(); // the body is dropped; the copy on disk stays as it was
        printResult(file_->shownName, "MD5 MISMATCH");
        logError("MD5 mismatch for " + file_->destination);
        std::lock_guard lock(mutex_);
        mismatch_ = true;
        markFailed();
        return;
    }
    writer_->commit();
    writer_.reset();
    printResult(file_->shownName, "[    OK    ]");
    std::lock_guard lock(mutex_);
    // Counted inside the End step, before runWriter counts that step as done, so the drain it
    // wakes sees this file.
    ++stored_;
}

} // namespace hn::cli
