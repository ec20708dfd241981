#include "net/DownloadedFileWriter.h"

#include "core/Format.h"
#include "net/ShortSize.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hn::cli {

namespace {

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
    if (!total || *total == 0) {
        return get_short_size(downloaded);
    }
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
    time.tm_year -= 1900;
    return static_cast<std::int64_t>(timegm(&time));
}

DownloadedFileWriter::DownloadedFileWriter(std::string path, std::string label,
                                           std::optional<std::uint64_t> total,
                                           std::optional<std::int64_t> lastModified)
    : path_(std::move(path)), label_(std::move(label)), total_(total), lastModified_(lastModified) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category());
    }
}

DownloadedFileWriter::~DownloadedFileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void DownloadedFileWriter::write(std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd_, data, left);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category());
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    const std::uint64_t end = written_ + bytes.size();
    for (std::uint64_t mark = (written_ / chunkSize + 1) * chunkSize; mark <= end;
         mark += chunkSize) {
        showProgress(mark);
    }
    written_ = end;
}

void DownloadedFileWriter::showProgress(std::uint64_t downloaded) {
    std::string progress = progressText(downloaded, total_);
    // Redrawing an unchanged line shows nothing new and costs a write per chunk.
    if (progress == shownProgress_) {
        return;
    }
    shownProgress_ = std::move(progress);
    std::fputs(format("\r%-49s%30s", label_.c_str(), shownProgress_.c_str()).c_str(), stdout);
    std::fflush(stdout);
}

void DownloadedFileWriter::finish() {
    showProgress(written_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        throw std::system_error(errno, std::generic_category());
    }
    if (lastModified_) {
        // Dating the file like the server's copy is a courtesy: a failure changes nothing.
        const timespec times[2] = {{static_cast<time_t>(*lastModified_), 0},
                                   {static_cast<time_t>(*lastModified_), 0}};
        ::utimensat(AT_FDCWD, path_.c_str(), times, 0);
    }
}

} // namespace hn::cli
