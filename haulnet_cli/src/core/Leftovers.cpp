/*
 * Deletes temporaries of earlier runs, using flock to tell a leftover from one still in use. sweep
 * filters a folder's entries by name, owner and kind and hands each match to removeUnheld, which
 * opens it, compares it with what was seen and takes its lock before deleting. removeContents
 * empties folders for both sweep and removeTreeAt.
 */
#include "core/Leftovers.h"

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hn::cli::Leftovers {
namespace {

// Deeper than any tree the tool unpacks; a deeper one is left, not walked without end.
constexpr int maxDepth = 256;

// Collects the names before the callers delete anything, as removing entries during a listing may
// change what readdir returns. A folder that cannot be listed looks empty here; removing it later
// fails if it still holds something.
std::vector<std::string> entryNames(int folderFd) {
    std::vector<std::string> names;
    // closedir closes the descriptor it works on, so it gets a duplicate. Both share one read
    // position, so a second listing of the same descriptor would go on from the end.
    const int listing = ::dup(folderFd);
    if (listing < 0) {
        return names;
    }
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

bool removeContents(int folderFd, int depth) {
    bool all = true;
    for (const std::string& name : entryNames(folderFd)) {
        struct stat info {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            all = false;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            // The removal stands before "&& all" so that it is tried even after an earlier entry
            // has failed.
            all = ::unlinkat(folderFd, name.c_str(), 0) == 0 && all;
            continue;
        }
        // Callers start at depth 1; a folder found at depth 256 is not opened and counts as a
        // failure.
        const int inner =
            depth < maxDepth
                ? ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                : -1;
        if (inner < 0) {
            all = false;
            continue;
        }
        const bool emptied = removeContents(inner, depth + 1);
        ::close(inner);
        all = emptied && ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0 && all;
    }
    return all;
}

// Inode numbers are unique only within one device, so both are compared.
bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `name` when it is still the entry `seen` and no live run holds it.
void removeUnheld(int folderFd, const std::string& name, const struct stat& seen, Kind kind) {
    const int flags =
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (kind == Kind::folder ? O_DIRECTORY : 0);
    const int fd = ::openat(folderFd, name.c_str(), flags);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    // The name may have been given to another entry since it was looked at, hence the comparison.
    // The lock attempt fails at once when another run holds the entry, and a lock won here lasts
    // through the removal until fd is closed.
    if (::fstat(fd, &opened) == 0 && sameEntry(opened, seen) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (kind == Kind::folder) {
            if (removeContents(fd, 1)) {
                ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
            }
        } else {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
    ::close(fd);
}

} // namespace

bool isTemporaryName(std::string_view name, std::string_view prefix, std::size_t minMiddle,
                     std::string_view marker) {
    constexpr std::size_t unique = 6;
    if (name.size() < prefix.size() + minMiddle + marker.size() + unique ||
        name.substr(0, prefix.size()) != prefix) {
        return false;
    }
    // The length check above keeps this subtraction from wrapping. With prefix ".", minMiddle 1
    // and marker ".copy-", the name ".a.copy-Ab12Cd" has just the 14 characters needed, and its
    // marker is at 14 - 6 - 6 = 2.
    const std::size_t markerAt = name.size() - unique - marker.size();
    if (name.substr(markerAt, marker.size()) != marker) {
        return false;
    }
    for (const char c : name.substr(name.size() - unique)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The lock belongs to the open file, so the system drops it when the last descriptor for it
// closes, even if the run is killed.
void holdAsLive(int fd) {
    ::flock(fd, LOCK_EX | LOCK_NB);
}

void sweep(const std::string& folder, const std::function<bool(std::string_view)>& isOwnName,
           Kind kind) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return;
    }
    const uid_t user = ::geteuid();
    for (const std::string& name : entryNames(folderFd)) {
        if (!isOwnName(name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            info.st_uid != user) {
            continue;
        }
        const bool fits = kind == Kind::folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
        if (fits) {
            removeUnheld(folderFd, name, info, kind);
        }
    }
    ::close(folderFd);
}

// Unlike sweep, this checks neither owner nor lock, so the caller must know the folder is its own
// to remove. It also returns false when the name is absent or is a link.
bool removeTreeAt(int parentFd, const std::string& name) {
    const int fd =
        ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool emptied = removeContents(fd, 1);
    ::close(fd);
    return emptied && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace hn::cli::Leftovers
