#pragma once

#include "core/StopSignals.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hn::cli {

// Writes one answer body into a new temporary file beside its destination and shows its
// progress line; only commit() moves it into place, so a wrong, cut or endless body never
// touches the good copy, and a link at the destination is replaced, never followed. The body
// is hashed elsewhere, in the same pass, so the file is never read back. A stop signal
// removes the temporary file, and the first download of a run into a folder removes what
// killed runs left there. Used by one thread at a time.
class DownloadedFileWriter {
public:
    // The progress line moves once per chunk of this size, as if the body were read in them.
    static constexpr std::size_t chunkSize = 16384;

    // Creates the temporary file; one that cannot be made, or a folder at `path`, throws
    // std::system_error, and a device, pipe or socket at `path` std::runtime_error.
    DownloadedFileWriter(std::string path, std::string label, std::optional<std::uint64_t> total,
                         std::optional<std::int64_t> lastModified);
    ~DownloadedFileWriter();
    DownloadedFileWriter(const DownloadedFileWriter&) = delete;
    DownloadedFileWriter& operator=(const DownloadedFileWriter&) = delete;

    // A write failure throws std::system_error with the system's wording; more bytes than
    // the Content-Length announced throw std::runtime_error.
    void write(std::string_view bytes);

    // Shows the final progress, closes the file and dates it from Last-Modified.
    void finish();

    // Renames the finished file over the destination. Until then, and whenever this is not
    // reached, the destination stays as it was and the temporary file is removed.
    void commit();

private:
    void showProgress(std::uint64_t downloaded);

    std::string path_;
    std::string temporary_;
    std::string label_;
    std::optional<std::uint64_t> total_;
    std::optional<std::int64_t> lastModified_;
    int fd_ = -1;
    // Shares fd_'s lock, which marks the file as live, and keeps it after finish() closes fd_.
    int lock_ = -1;
    std::optional<RemovedOnStop> removedOnStop_;
    bool committed_ = false;
    std::uint64_t written_ = 0;
    std::string shownProgress_;
};

// The progress text after `downloaded` bytes: with a known total the sizes and a bar of ten
// characters ("1.0M / 2.0M [=====>    ]"), else the downloaded size alone.
std::string progressText(std::uint64_t downloaded, std::optional<std::uint64_t> total);

// Seconds since the epoch of an HTTP date "%a, %d %b %Y %H:%M:%S GMT" (English names, UTC);
// nothing for any other form.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

} // namespace hn::cli
