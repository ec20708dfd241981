#pragma once

#include "mods/HashingFileWriter.h"
#include "net/HttpsClient.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hn::cli {

// Streams one answer body into its file: every chunk is shown on the progress line as it
// arrives and handed on to be written and fed to the MD5 in the background, so the file is
// hashed in the same pass and never read back.
class DownloadedFileWriter {
public:
    // Creates or truncates `path`; a file that cannot be opened throws std::system_error.
    DownloadedFileWriter(std::string path, const HttpResponse& head, std::string label,
                         long long throttleKiB);
    ~DownloadedFileWriter();
    DownloadedFileWriter(const DownloadedFileWriter&) = delete;
    DownloadedFileWriter& operator=(const DownloadedFileWriter&) = delete;

    // A write failure throws std::system_error with the system's wording, here or from a later
    // call, since the bytes reach the disk in the background.
    void write(std::string_view chunk);

    // Waits until every chunk is written; throws the write failure, if any.
    void flush();

    // Closes the file, dates it from Last-Modified and returns the MD5 of what was written.
    std::string finish();

private:
    void throttle(std::size_t chunkSize);
    void showProgress();

    std::string path_;
    std::string label_;
    int fd_ = -1;
    std::unique_ptr<HashingFileWriter> sink_;
    std::uint64_t written_ = 0;
    std::optional<std::uint64_t> total_;
    std::optional<std::int64_t> lastModified_;
    long long throttleKiB_;
    std::chrono::steady_clock::time_point chunkStart_;
    std::string shownProgress_;
};

// The progress text after `downloaded` bytes: with a known total the sizes and a bar of ten
// characters ("1.0M / 2.0M [=====>    ]"), else the downloaded size alone.
std::string progressText(std::uint64_t downloaded, std::optional<std::uint64_t> total);

// Seconds since the epoch of an HTTP date "%a, %d %b %Y %H:%M:%S GMT" (English names, UTC);
// nothing for any other form.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

} // namespace hn::cli
