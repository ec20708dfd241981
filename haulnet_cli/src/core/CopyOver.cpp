/*
 * Replaces a file by way of a temporary neighbour. copyOver checks the source, creates the
 * temporary beside the target, fills it through copyBytes, sets its mode and times, closes it and
 * renames it. The temporary stands in the target's folder because rename works only within one
 * file system.
 */
#include "core/CopyOver.h"

#include "core/Descriptor.h"
#include "core/StopSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hn::cli {
namespace {

[[noreturn]] void fail(int error) {
    throw std::system_error(error, std::generic_category());
}

void copyBytes(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail(errno);
        }
        if (got == 0) {
            return;
        }
        // write may take fewer bytes than offered: if it takes 40000 of 65536, the next call
        // offers the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t wrote = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote < 0) {
                fail(errno);
            }
            done += wrote;
        }
    }
}

// "<folder>/.<name>.copy-XXXXXX", for mkostemp, which opens it with O_CREAT | O_EXCL: nothing
// already there, a link least of all, is opened or followed.
std::string temporaryTemplate(const std::string& path) {
    // For "/a/b.txt" the slash is at 2 and start is 3, which gives "/a/.b.txt.copy-XXXXXX". A path
    // without a slash starts at 0 and stays in the current folder.
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, start) + "." + path.substr(start) + ".copy-XXXXXX";
}

} // namespace

void copyOver(const std::string& from, const std::string& to, bool keepTimes) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the regular-file check
    // below then refuses it.
    Descriptor source(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (source.get() < 0) {
        fail(errno);
    }
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) {
        fail(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        fail(EINVAL);
    }
    std::string temporary = temporaryTemplate(to);
    // A stop signal waits until the new file is registered, so it never leaves it behind.
    std::optional<StopHeldBack> registering(std::in_place);
    Descriptor copy(::mkostemp(temporary.data(), O_CLOEXEC | O_NOFOLLOW));
    if (copy.get() < 0) {
        fail(errno);
    }
    const RemovedOnStop removedOnStop(temporary);
    registering.reset();
    try {
        copyBytes(source.get(), copy.get());
        // mkostemp creates the file with mode 0600, so the source's bits are set here, where the
        // umask has no say. The mask drops the set-user-ID, set-group-ID and sticky bits.
        if (::fchmod(copy.get(), info.st_mode & 0777) != 0) {
            fail(errno);
        }
        // Set after the last write, which would otherwise move the modification time again.
        if (keepTimes) {
            const timespec times[2] = {info.st_atim, info.st_mtim};
            if (::futimens(copy.get(), times) != 0) {
                fail(errno);
            }
        }
        // Closed before the rename, so that an error seen only at close still leaves the target
        // untouched.
        copy.close();
        if (::rename(temporary.c_str(), to.c_str()) != 0) {
            fail(errno);
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

} // namespace hn::cli
