/*
 * Walks two trees in step and stops at the first entry that differs in name, type, mode, link
 * target or contents. firstDifference starts entryDifference on the two roots; for a folder it
 * calls folderDifference, which lists both sides and calls entryDifference again with the status
 * each listing recorded. Owners and times are not compared. A failing read is thrown and never
 * passed off as a difference.
 */
#include "services/updates/TreeComparison.h"

#include "services/updates/FileTree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hn::TreeComparison {
namespace {

using Difference = std::optional<std::string>;

int openForReading(const std::string& path) {
    // With O_NOFOLLOW, a file replaced by a link since it was listed makes the open fail instead
    // of leading the comparison to another file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(FileTree::failure("Cannot open", path, errno));
    return fd;
}

// Fills `buffer` as far as the file goes; the count read.
size_t readFully(int fd, char* buffer, size_t size, const std::string& path) {
    size_t done = 0;
    // One read may return fewer bytes than asked for. Filling the buffer keeps both files at the
    // same offset in sameContents, and a count below `size` then means the end of the file.
    while (done < size) {
        const ssize_t now = ::read(fd, buffer + done, size - done);
        if (now < 0 && errno == EINTR)
            continue;
        if (now < 0)
            throw std::runtime_error(FileTree::failure("Cannot read", path, errno));
        if (now == 0)
            break;
        done += static_cast<size_t>(now);
    }
    return done;
}

bool sameContents(const std::string& original, const std::string& copy) {
    constexpr size_t chunk = 1 << 18;
    // Per thread, so comparing many small files allocates once.
    thread_local std::vector<char> left(chunk), right(chunk);
    FileTree::Descriptor a(openForReading(original));
    FileTree::Descriptor b(openForReading(copy));
    ::posix_fadvise(a.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(b.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
        // A file of 300000 bytes takes two rounds, 262144 and then 37856, and the short one ends
        // the loop. A file of exactly 262144 bytes needs a second round that reads 0.
        const size_t got = readFully(a.get(), left.data(), chunk, original);
        if (readFully(b.get(), right.data(), chunk, copy) != got ||
            std::memcmp(left.data(), right.data(), got) != 0)
            return false;
        if (got < chunk)
            return true;
    }
}

// A link's target; one byte more than its recorded length is asked for, so
// a target that grew since it was listed still differs.
std::string readLink(const std::string& path, const struct stat& status) {
    std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0)
        throw std::runtime_error(FileTree::failure("Cannot read the link", path, errno));
    target.resize(static_cast<size_t>(length));
    return target;
}

Difference entryDifference(const std::string& original, const std::string& copy,
                           const struct stat& a, const struct stat& b);

// The name at `i` of two sorted listings that first differ there: the smaller
// one, which the other listing lacks.
const std::string& unmatchedName(const std::vector<FileTree::Entry>& left,
                                 const std::vector<FileTree::Entry>& right, size_t i) {
    if (i >= left.size())
        return right[i].name;
    if (i >= right.size())
        return left[i].name;
    // With "a, c" on the left and "a, b, c" on the right, index 1 holds "c" and "b"; the smaller,
    // "b", is the one the left lacks. This relies on both listings being sorted.
    return std::min(left[i].name, right[i].name);
}

Difference folderDifference(const std::string& original, const std::string& copy) {
    const std::vector<FileTree::Entry> left = FileTree::list(original);
    const std::vector<FileTree::Entry> right = FileTree::list(copy);
    for (size_t i = 0; i < left.size() || i < right.size(); ++i) {
        // Names before `i` have all matched, so the first mismatch or the end of one listing
        // settles it. The path is given inside the copy even when only the original has the entry.
        if (i >= left.size() || i >= right.size() || left[i].name != right[i].name)
            return copy + "/" + unmatchedName(left, right, i) +
                   " is in only one of the original and the copy.";
        const std::string name = "/" + left[i].name;
        if (Difference found =
                entryDifference(original + name, copy + name, left[i].status, right[i].status))
            return found;
    }
    return std::nullopt;
}

Difference entryDifference(const std::string& original, const std::string& copy,
                           const struct stat& a, const struct stat& b) {
    // Types are compared first, so the switch below may look at the original's type alone and
    // treat both entries alike.
    if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT))
        return copy + " is not of the original's file type.";
    if ((a.st_mode & 07777) != (b.st_mode & 07777))
        return copy + " does not have the original's mode.";
    switch (a.st_mode & S_IFMT) {
    case S_IFDIR:
        return folderDifference(original, copy);
    case S_IFLNK:
        if (readLink(original, a) != readLink(copy, b))
            return copy + " does not point where the original points.";
        return std::nullopt;
    case S_IFREG:
        // Unequal sizes settle it without opening either file.
        if (a.st_size != b.st_size || !sameContents(original, copy))
            return copy + " does not hold the original's contents.";
        return std::nullopt;
    default:
        // Two entries of the same other type, such as two pipes, still count as a difference.
        return copy + " is neither a folder, a file nor a link.";
    }
}

} // namespace

std::optional<std::string> firstDifference(const std::string& original, const std::string& copy) {
    // The roots' own types and modes are compared too, but not their names, so a copy stored under
    // another name can still be equal.
    return entryDifference(original, copy, FileTree::status(original), FileTree::status(copy));
}

} // namespace hn::TreeComparison
