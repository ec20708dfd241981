/*
 * Saves an HTTP response body to a file chunk by chunk, computing a digest, redrawing one progress
 * line and keeping to an optional rate limit. The constructor takes the expected length and the
 * date from the response head and opens the file. Each write() hands its chunk to the sink, counts
 * it, updates the progress and then waits if needed. finish() comes last: it collects the digest,
 * closes the file and dates it. Without it, the destructor stops the sink and closes the
 * descriptor.
 */
#include "mods/DownloadedFileWriter.h"

#include "core/Format.h"
#include "mods/ShortSize.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace hn::cli {

namespace {

std::optional<std::uint64_t> contentLength(const HttpResponse& head) {
    const auto text = head.header("Content-Length");
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number that fits: "12, 12" or an overflowing value counts as an
    // unknown length, not as an error.
    if (error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

int indexOf(std::string_view name, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool readNumber(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string progressText(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
    // A total of 0 is treated like an unknown one, which also keeps it out of the division below.
    if (!total || *total == 0) {
        return get_short_size(downloaded);
    }
    // The bar is ten cells wide: 250 of 1000 bytes gives 2 tenths, so two "=", one ">" and seven
    // spaces. At 1000 of 1000 it is ten "=" without the arrow.
    const int tenths = static_cast<int>(downloaded * 10 / *total);
    std::string bar(static_cast<std::size_t>(std::max(tenths, 0)), '=');
    if (tenths < 10) {
        bar += '>';
    }
    bar.append(static_cast<std::size_t>(std::max(9 - tenths, 0)), ' ');
    return get_short_size(downloaded) + " / " + get_short_size(*total) + " [" + bar + "]";
}

std::optional<std::int64_t> parseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": fixed positions, so no locale is involved.
    static constexpr std::array<std::string_view, 7> days = {"Mon", "Tue", "Wed", "Thu",
                                                             "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The length is checked first, so the fixed positions read after it exist.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
        return std::nullopt;
    }
    std::tm time{};
    const int month = indexOf(text.substr(8, 3), months);
    if (indexOf(text.substr(0, 3), days) < 0 || month < 0 ||
        !readNumber(text.substr(5, 2), time.tm_mday) ||
        !readNumber(text.substr(12, 4), time.tm_year) ||
        !readNumber(text.substr(17, 2), time.tm_hour) ||
        !readNumber(text.substr(20, 2), time.tm_min) ||
        !readNumber(text.substr(23, 2), time.tm_sec)) {
        return std::nullopt;
    }
    if (time.tm_mday < 1 || time.tm_mday > 31 || time.tm_hour > 23 || time.tm_min > 59 ||
        time.tm_sec > 61) {
        return std::nullopt;
    }
    time.tm_mon = month;
    // struct tm counts years from 1900 and months from 0, so the example date gives year 94 and
    // month 10. timegm reads the fields as UTC, whatever the local time zone is.
    time.tm_year -= 1900;
    return static_cast<std::int64_t>(timegm(&time));
}

DownloadedFileWriter::DownloadedFileWriter(std::string path, const HttpResponse& head,
                                           std::string label, long long throttleKiB)
    : path_(std::move(path)), label_(std::move(label)), total_(contentLength(head)),
      throttleKiB_(throttleKiB), chunkStart_(std::chrono::steady_clock::now()) {
    if (const auto date = head.header("Last-Modified")) {
        // A date that cannot be parsed leaves this empty, and finish() then keeps the file's own
        // time.
        lastModified_ = parseHttpDate(*date);
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    try {
        // A constructor that throws never gets its destructor run, so the descriptor is closed by
        // hand before the exception goes on.
        sink_ = std::make_unique<HashingFileWriter>(fd_);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

DownloadedFileWriter::~DownloadedFileWriter() {
    sink_.reset(); // the worker must be done with the file before it is closed
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void DownloadedFileWriter::write(std::string_view chunk) {
    sink_->append(chunk);
    written_ += chunk.size();
    showProgress();
    throttle(chunk.size());
}

// Zero or a negative limit means no throttling. Otherwise a 64 KiB chunk at 128 KiB per second is
// due 0.5 seconds after chunkStart_; time already spent receiving and writing it counts towards
// that.
void DownloadedFileWriter::throttle(std::size_t chunkSize) {
    if (throttleKiB_ <= 0) {
        return;
    }
    // Holding each chunk back until its share of the rate has passed keeps the average at or
    // below the limit; libcurl stops reading meanwhile, so the sender slows down too.
    const auto due =
        chunkStart_ +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(chunkSize) /
                                          (1024.0 * static_cast<double>(throttleKiB_))));
    while (std::chrono::steady_clock::now() < due) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The next chunk is timed from now, so a slow chunk earns no credit for a later burst.
    chunkStart_ = std::chrono::steady_clock::now();
}

void DownloadedFileWriter::showProgress() {
    std::string progress = progressText(written_, total_);
    // Redrawing an unchanged line shows nothing new and costs a write per chunk.
    if (progress == shownProgress_) {
        return;
    }
    shownProgress_ = std::move(progress);
    // The carriage return redraws the same line, and padding to 49 and 30 columns lets a shorter
    // text cover a longer one.
    std::fputs(format("\r%-49s%30s", label_.c_str(), shownProgress_.c_str()).c_str(), stdout);
    std::fflush(stdout);
}

void DownloadedFileWriter::flush() {
    sink_->flush();
}

std::string DownloadedFileWriter::finish() {
    // An empty body may never have reached write(), so its progress line is drawn here.
    if (written_ == 0) {
        showProgress();
    }
    // The sink has to finish while the descriptor is still open.
    std::string digest = sink_->finish();
    if (::close(fd_) != 0) {
        // Marked as closed even on failure, so that the destructor does not close the same number
        // again.
        fd_ = -1;
        throw std::system_error(errno, std::generic_category());
    }
    fd_ = -1;
    // The date is set after the last write, since a later write would replace it with the current
    // time.
    if (lastModified_) {
        // Dating the file like the server's copy is a courtesy: a failure changes nothing.
        const timespec times[2] = {{static_cast<time_t>(*lastModified_), 0},
                                   {static_cast<time_t>(*lastModified_), 0}};
        ::utimensat(AT_FDCWD, path_.c_str(), times, 0);
    }
    return digest;
}

} // namespace hn::cli
