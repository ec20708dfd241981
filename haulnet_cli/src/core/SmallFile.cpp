#include "core/SmallFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hn::cli {
namespace {

[[noreturn]] void fail(int error, const std::string& path) {
    throw std::system_error(error, std::generic_category(), path);
}

// Reads until the end of the file, past maxBytes, or (with toLineEnd) past the first line end.
std::string readRegularFile(const std::string& path, std::size_t maxBytes, bool toLineEnd) {
    // O_NONBLOCK: opening a FIFO waits for a writer that may never come; no read waits on a
    // regular file anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(errno, path);
    }
    struct stat info {};
    const int error = ::fstat(fd, &info) != 0  ? errno
                      : S_ISDIR(info.st_mode)  ? EISDIR
                      : !S_ISREG(info.st_mode) ? EINVAL
                                               : 0;
    if (error != 0) {
        ::close(fd);
        fail(error, path);
    }
    std::string text;
    char block[16384];
    while (text.size() <= maxBytes) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            fail(error, path);
        }
        if (got == 0) {
            break;
        }
        text.append(block, static_cast<std::size_t>(got));
        if (toLineEnd && std::string_view(block, static_cast<std::size_t>(got)).find('\n') !=
                             std::string_view::npos) {
            break;
        }
    }
    ::close(fd);
    if (text.size() > maxBytes) {
        text.resize(maxBytes + 1);
    }
    return text;
}

} // namespace

std::string readSmallFile(const std::string& path, std::size_t maxBytes) {
    return readRegularFile(path, maxBytes, false);
}

std::string readSmallFileFirstLine(const std::string& path, std::size_t maxBytes) {
    std::string text = readRegularFile(path, maxBytes, true);
    if (const std::size_t end = text.find('\n'); end != std::string::npos) {
        text.resize(end);
    }
    return text;
}

} // namespace hn::cli
