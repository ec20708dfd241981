#include "net/DownloadPipeline.h"

#include "core/Environment.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "log/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace hn::cli {

namespace {

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

void createFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw FatalError("Failed to create directory " + folder.string() + ": " +
                         osErrorText(error.value()));
    }
}

// A failure to store `destination` as the user is told of it.
std::exception_ptr storeFailure(const std::string& destination, std::exception_ptr failure) {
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
    std::fputs(format("\r%-67s%12s\n", name.c_str(), result).c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

DownloadPipeline::DownloadPipeline()
    : hashingThread_([this] { runHasher(); }), writingThread_([this] { runWriter(); }) {}

DownloadPipeline::~DownloadPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    hashQueued_.notify_one();
    writeQueued_.notify_one();
    hashingThread_.join();
    writingThread_.join();
}

void DownloadPipeline::announce(FileToStore file) {
    handOver(Announce{std::move(file)});
}

void DownloadPipeline::open(std::optional<std::uint64_t> total,
                            std::optional<std::int64_t> lastModified) {
    handOver(Open{total, lastModified});
}

void DownloadPipeline::append(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!current_.data) {
            current_ = takeFreeBuffer();
        }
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
    submitCurrent();
    End end;
    end.complete = complete;
    handOver(std::move(end));
}

DownloadPipeline::Outcome DownloadPipeline::drain() {
    std::unique_lock lock(mutex_);
    allDone_.wait(lock, [this] { return done_ == handedOver_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    const Outcome outcome{stored_, mismatch_};
    stored_ = 0;
    return outcome;
}

void DownloadPipeline::handOver(Step step) {
    {
        std::lock_guard lock(mutex_);
        toHash_.push_back(std::move(step));
        ++handedOver_;
    }
    hashQueued_.notify_one();
}

void DownloadPipeline::submitCurrent() {
    if (current_.size > 0) {
        handOver(Chunk{std::move(current_)});
        current_ = {};
    }
}

DownloadPipeline::Buffer DownloadPipeline::takeFreeBuffer() {
    std::unique_lock lock(mutex_);
    // Buffers are made only when needed, so a small file costs one of them.
    bufferFreed_.wait(lock, [this] { return !free_.empty() || allocated_ < bufferCount; });
    if (free_.empty()) {
        ++allocated_;
        return Buffer{std::make_unique_for_overwrite<char[]>(bufferSize), 0};
    }
    Buffer buffer = std::move(free_.back());
    free_.pop_back();
    buffer.size = 0;
    return buffer;
}

bool DownloadPipeline::skipping() const {
    return failure_ || mismatch_ || stopping_;
}

void DownloadPipeline::fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) {
        failure_ = failure;
    }
    failed_.store(true, std::memory_order_relaxed);
}

void DownloadPipeline::runHasher() {
    std::unique_lock lock(mutex_);
    for (;;) {
        hashQueued_.wait(lock, [this] { return stopping_ || !toHash_.empty(); });
        if (toHash_.empty()) {
            hasherDone_ = true;
            writeQueued_.notify_one();
            return;
        }
        Step step = std::move(toHash_.front());
        toHash_.pop_front();
        const bool skip = skipping();
        lock.unlock();
        if (!skip) {
            hash(step);
        }
        lock.lock();
        toWrite_.push_back(std::move(step));
        writeQueued_.notify_one();
    }
}

// A failure here travels with the file's end, so it is told in list order like any other.
void DownloadPipeline::hash(Step& step) {
    try {
        std::visit(Overloaded{
                       [](const Announce&) {},
                       [this](const Open&) {
                           hashFailure_ = nullptr;
                           md5_.emplace();
                       },
                       [this](const Chunk& chunk) {
                           if (md5_) {
                               md5_->update(chunk.buffer.data.get(), chunk.buffer.size);
                           }
                       },
                       [this](End& end) {
                           if (md5_) {
                               end.digest = md5_->hexDigest();
                               md5_.reset();
                           }
                           end.hashFailure = std::exchange(hashFailure_, nullptr);
                       },
                   },
                   step);
    } catch (...) {
        hashFailure_ = std::current_exception();
        md5_.reset();
        if (auto* end = std::get_if<End>(&step)) {
            end->hashFailure = std::exchange(hashFailure_, nullptr);
        }
    }
}

void DownloadPipeline::runWriter() {
    std::unique_lock lock(mutex_);
    for (;;) {
        writeQueued_.wait(lock, [this] { return hasherDone_ || !toWrite_.empty(); });
        if (toWrite_.empty()) {
            break;
        }
        Step step = std::move(toWrite_.front());
        toWrite_.pop_front();
        const bool skip = skipping();
        lock.unlock();
        if (skip) {
            writer_.reset(); // a failed file is dropped; the copy on disk stays as it was
        } else {
            try {
                store(step);
            } catch (...) {
                writer_.reset();
                fail(storeFailure(file_ ? file_->destination : std::string(),
                                  std::current_exception()));
            }
        }
        lock.lock();
        if (auto* chunk = std::get_if<Chunk>(&step)) {
            free_.push_back(std::move(chunk->buffer));
            bufferFreed_.notify_one();
        }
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
                       file_ = std::move(announce.file);
                       const std::filesystem::path destination(file_->destination);
                       logDebug("Downloading file " + file_->url + " to " +
                                 destination.parent_path().string());
                       createFolder(destination.parent_path());
                   },
                   [this](const Open& open) {
                       writer_.emplace(file_->destination, file_->label, open.total,
                                       open.lastModified);
                   },
                   [this](const Chunk& chunk) {
                       if (writer_) {
                           writer_->write({chunk.buffer.data.get(), chunk.buffer.size});
                       }
                   },
                   [this](const End& end) { finishFile(end); },
               },
               step);
}

void DownloadPipeline::finishFile(const End& end) {
    if (!writer_) {
        return;
    }
    if (!end.complete) {
        writer_.reset();
        return;
    }
    if (end.hashFailure) {
        std::rethrow_exception(end.hashFailure);
    }
    writer_->finish();
    if (end.digest != file_->md5) {
        writer_.reset(); // the body is dropped; the copy on disk stays as it was
        printResult(file_->shownName, "MD5 MISMATCH");
        logError("MD5 mismatch for " + file_->destination);
        std::lock_guard lock(mutex_);
        mismatch_ = true;
        failed_.store(true, std::memory_order_relaxed);
        return;
    }
    writer_->commit();
    writer_.reset();
    printResult(file_->shownName, "[    OK    ]");
    std::lock_guard lock(mutex_);
    ++stored_;
}

} // namespace hn::cli
