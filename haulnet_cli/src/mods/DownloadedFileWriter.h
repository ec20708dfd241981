#pragma once

#include "mods/Md5.h"
#include "net/HttpsClient.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hn::cli {

// Streams one answer body into its file: every chunk is written, fed to the MD5 and shown on
// the progress line, so the file is hashed in the same pass and never read back.
class DownloadedFileWriter {
public:
    // Creates or truncates `path`; a file that cannot be opened throws std::system_error.
    DownloadedFileWriter(std::string path, const HttpResponse& head, std::string label,
                         long long throttleKiB);
    ~DownloadedFileWriter();
    DownloadedFileWriter(const DownloadedFileWriter&) = delete;
    DownloadedFileWriter& operator=(const DownloadedFileWriter&) = delete;

    // A write failure throws std::system_error with the system's wording.
    void write(std::string_view chunk);

    // Closes the file, dates it from Last-Modified and returns the MD5 of what was written.
    std::string finish();

private:
    void throttle(std::size_t chunkSize);
    void showProgress();

    std::string path_;
    std::string label_;
    int fd_ = -1;
    Md5 md5_;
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
