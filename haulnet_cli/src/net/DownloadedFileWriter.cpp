/*
 * Writes a body to a hidden temporary file in the destination's folder and renames it over the
 * destination at the end; the progress text and the reading of HTTP dates are here too. The order
 * is construction, any number of writes, finish, then commit, and destruction without a commit
 * removes the temporary file. Each temporary file is marked as live while its writer exists, and a
 * sweep, once per folder and run, looks for those left by earlier runs.
 */
#include "net/DownloadedFileWriter.h"

#include "core/Format.h"
#include "core/Leftovers.h"
#include "net/ShortSize.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <span>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hn::cli {

namespace {

// For the months the position found is directly the value of tm_mon, with January as 0.
int indexOf(std::string_view name, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

constexpr std::string_view temporaryMarker = ".download-";

// "a/b.txt" gives 2, and a bare "b.txt" gives 0.
std::size_t nameStart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// "<folder>/.<name>.download-XXXXXX", for mkostemp.
std::string temporaryTemplate(const std::string& path) {
    // The temporary file lies beside its destination because rename cannot move a file to another
    // file system.
    const std::size_t start = nameStart(path);
    return path.substr(0, start) + "." + path.substr(start) + std::string(temporaryMarker) +
           "XXXXXX";
}

// A killed run leaves its temporary files; the first download of each run into a folder
// removes them, so they never pile up.
void sweepOnce(const std::string& path) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    const std::string folder = nameStart(path) == 0 ? "." : path.substr(0, nameStart(path));
    {
        const std::lock_guard lock(mutex);
        // insert reports false for a folder already seen. The lock covers only the set; the sweep
        // runs after it is released.
        if (!swept.insert(folder).second) {
            return;
        }
    }
    Leftovers::sweep(
        folder,
        [](std::string_view name) {
            return Leftovers::isTemporaryName(name, ".", 1, temporaryMarker);
        },
        Leftovers::Kind::file);
}

// Only a missing file, a regular file or a link is replaced: a folder, device, pipe or
// socket in the way is an error before anything is written beside it.
void refuseWhatCannotBeReplaced(const std::string& path) {
    struct stat info {};
    // lstat looks at a link itself, so even a link to a folder counts as a link and may be
    // replaced.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return;
        }
        throw std::system_error(errno, std::generic_category());
    }
    if (S_ISDIR(info.st_mode)) {
        throw std::system_error(EISDIR, std::generic_category());
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        throw std::runtime_error("not a regular file");
    }
}

bool readNumber(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "4x" gives 4 with text left
    // over and is refused here.
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string progressText(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
    // A total of 0 would be a division by zero below, so it is shown like an unknown one.
    if (!total || *total == 0) {
        return get_short_size(downloaded);
    }
    // 1 MiB of 2 MiB gives 5 tenths: five '=', the '>' and 9 - 5 = 4 spaces, ten characters in
    // all. At 10 tenths the bar is ten '=' with no '>'.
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
    // The length is checked first, as the fixed positions read after it need all 29 characters.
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
    // timegm would carry an hour of 24 over into the next day instead of refusing it, so the upper
    // limits are checked here; seconds up to 61 leave room for leap seconds.
    if (time.tm_mday < 1 || time.tm_mday > 31 || time.tm_hour > 23 || time.tm_min > 59 ||
        time.tm_sec > 61) {
        return std::nullopt;
    }
    time.tm_mon = month;
    // tm_year counts from 1900, so 1994 becomes 94. timegm takes the fields as UTC, whatever the
    // local time zone.
    time.tm_year -= 1900;
    return static_cast<std::int64_t>(timegm(&time));
}

// The template is built from the member path_, which is declared before temporary_ and so already
// holds the moved path.
DownloadedFileWriter::DownloadedFileWriter(std::string path, std::string label,
                                           std::optional<std::uint64_t> total,
                                           std::optional<std::int64_t> lastModified)
    : path_(std::move(path)), temporary_(temporaryTemplate(path_)), label_(std::move(label)),
      total_(total), lastModified_(lastModified) {
    refuseWhatCannotBeReplaced(path_);
    sweepOnce(path_);
    {
        // A stop signal between the file's making and its registration would leave it behind,
        // so it waits until the file is registered.
        const StopHeldBack registering;
        // A fresh name opened with O_CREAT | O_EXCL: nothing that is already there, a link
        // least of all, is opened or followed.
        fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        // On success mkostemp has put the real name over the X's in temporary_, and the later
        // unlink and rename use that name.
        if (fd_ < 0) {
            throw std::system_error(errno, std::generic_category());
        }
        Leftovers::holdAsLive(fd_);
        lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        removedOnStop_.emplace(temporary_);
    }
    // mkostemp gives access to the owner alone, so the usual mode of a downloaded file is set
    // here.
    if (::fchmod(fd_, 0644) != 0) {
        // The destructor does not run when the constructor throws, so the cleanup is done by hand;
        // errno is saved first, as close and unlink may change it.
        const int error = errno;
        ::close(fd_);
        ::close(lock_);
        ::unlink(temporary_.c_str());
        throw std::system_error(error, std::generic_category());
    }
}

DownloadedFileWriter::~DownloadedFileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
    // Closed last, so the file keeps its live mark until it is removed or was renamed.
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

void DownloadedFileWriter::write(std::string_view bytes) {
    // The min keeps the subtraction from wrapping around. With 100 bytes announced and 90 written,
    // 10 more pass and 11 throw before any of them reaches the file.
    if (total_ && bytes.size() > *total_ - std::min(written_, *total_)) {
        throw std::runtime_error("the server sent more than the " + std::to_string(*total_) +
                                 " bytes it announced");
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than it was given, so the loop goes on with the rest; after
        // EINTR nothing was written and the same bytes are tried again.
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
    // One mark for each multiple of chunkSize reached: going from 10000 to 40000 bytes shows 16384
    // and 32768.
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
    // A body seldom ends exactly on a chunk mark, so the true final size is shown here.
    showProgress(written_);
    const int fd = fd_;
    // Cleared before the close is checked, so the destructor does not close the same descriptor
    // again when this throws.
    fd_ = -1;
    if (::close(fd) != 0) {
        throw std::system_error(errno, std::generic_category());
    }
    // The date is set after the last write, as a later write would change it again.
    if (lastModified_) {
        // Dating the file like the server's copy is a courtesy: a failure changes nothing.
        const timespec times[2] = {{static_cast<time_t>(*lastModified_), 0},
                                   {static_cast<time_t>(*lastModified_), 0}};
        ::utimensat(AT_FDCWD, temporary_.c_str(), times, 0);
    }
}

void DownloadedFileWriter::commit() {
    // rename swaps the file in as one step, so a reader finds either the whole old copy or the
    // whole new one.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category());
    }
    // Set only once the rename has worked; after a failed one the destructor still removes the
    // temporary file.
    committed_ = true;
    removedOnStop_.reset();
}

} // namespace hn::cli
