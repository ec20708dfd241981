/*
 * Recreates a folder tree by recursive descent. copy accepts only a folder and starts copyFolder,
 * which makes the destination and hands each entry to itself, copyFile or copyLink with the status
 * taken at listing. For files and folders, mode and times are set through an open descriptor once
 * the contents are in place. The first failure throws and ends the whole copy.
 */
#include "services/updates/TreeCopy.h"

#include "services/updates/FileTree.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hn::TreeCopy {
namespace {

using FileTree::Descriptor;

// The default argument is evaluated at each call, so it picks up the errno of the system call that
// just failed. Call this before anything else can change errno.
[[noreturn]] void fail(const char* what, const std::string& path, int error = errno) {
    throw std::runtime_error(FileTree::failure(what, path, error));
}

// The kernel copies inside the file system where it can (no trip of the
// bytes through this process); a file system without that falls back to
// reading and writing.
void copyContents(int from, int to, off_t size, const std::string& path) {
    off_t left = size;
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (left > 0) {
        ssize_t moved = -1;
        if (kernelCopy) {
            // Null offsets make the kernel use and advance both descriptors' own positions, so the
            // fallback can carry on where the kernel stopped.
            moved = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
            if (moved < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                // `left` is unchanged, so the same bytes are tried again by reading and writing,
                // and the rest of this file stays with that way.
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(1 << 20);
            moved = ::read(from, buffer.data(), buffer.size());
            // write may take only part of the buffer, so it repeats until the whole block is out.
            // At the end of the file or on a failed read the loop is skipped.
            for (ssize_t written = 0; moved > 0 && written < moved;) {
                const ssize_t now = ::write(to, buffer.data() + written, moved - written);
                if (now < 0)
                    fail("Cannot write the copy of", path);
                written += now;
            }
        }
        if (moved < 0)
            fail("Cannot copy", path);
        if (moved == 0)
            break; // the file shrank while it was copied; the check finds it
        left -= moved;
    }
}

void setTimes(int fd, const struct stat& status, const std::string& path) {
    // futimens expects the access time first and the modification time second.
    const timespec times[2] = {status.st_atim, status.st_mtim};
    if (::futimens(fd, times) != 0)
        fail("Cannot set the times of the copy of", path);
}

void copyFile(const std::string& from, const std::string& to, const struct stat& status) {
    // Opened before the copy is created, so a source that cannot be opened leaves no empty file
    // behind.
    Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (source.get() < 0)
        fail("Cannot open", from);
    // Owner-only until the contents are in, then the original's mode.
    Descriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           S_IRUSR | S_IWUSR));
    if (copy.get() < 0)
        fail("Cannot create", to);
    copyContents(source.get(), copy.get(), status.st_size, from);
    // fchmod is not narrowed by the umask, as a mode given to open would be. It follows the
    // writing because writing can clear the set-user-ID and set-group-ID bits.
    if (::fchmod(copy.get(), status.st_mode & 07777) != 0)
        fail("Cannot set the mode of", to);
    // Comes after the last write, which would otherwise move the modification time again.
    setTimes(copy.get(), status, to);
    if (copy.close() != 0)
        fail("Cannot finish writing", to);
}

void copyLink(const std::string& from, const std::string& to, const struct stat& status) {
    std::string target(static_cast<size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    if (length < 0)
        fail("Cannot read the link", from);
    // readlink cuts a long target without an error, so a full buffer may hide a longer one. For a
    // listed length of 5 the buffer holds 6 bytes, and a result of 6 is refused. No system call
    // failed here, hence the explicit EAGAIN.
    if (static_cast<size_t>(length) == target.size())
        fail("The link changed while it was copied:", from, EAGAIN);
    target.resize(static_cast<size_t>(length));
    if (::symlink(target.c_str(), to.c_str()) != 0)
        fail("Cannot create the link", to);
}

void copyFolder(const std::string& from, const std::string& to, const struct stat& status) {
    // Writable for us while it fills; the original's mode comes last, so a
    // read-only folder of the bundle is copied as read-only too.
    if (::mkdir(to.c_str(), S_IRWXU) != 0)
        fail("Cannot create the folder", to);
    for (const FileTree::Entry& entry : FileTree::list(from)) {
        const std::string source = from + "/" + entry.name;
        const std::string destination = to + "/" + entry.name;
        switch (entry.status.st_mode & S_IFMT) {
        case S_IFDIR:
            copyFolder(source, destination, entry.status);
            break;
        case S_IFREG:
            copyFile(source, destination, entry.status);
            break;
        case S_IFLNK:
            copyLink(source, destination, entry.status);
            break;
        default:
            throw std::runtime_error(
                "The bundle holds " + source +
                ", which is not a folder, file or link; a backup copies only those. Remove it "
                "from the application and try again.");
        }
    }
    // Opened while the folder still has mode 0700, since the original's mode may not allow
    // reading. The times come after all entries are made, because each new entry changes the
    // folder's modification time.
    Descriptor folder(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        fail("Cannot open the folder", to);
    if (::fchmod(folder.get(), status.st_mode & 07777) != 0)
        fail("Cannot set the mode of", to);
    setTimes(folder.get(), status, to);
}

} // namespace

void copy(const std::string& source, const std::string& destination) {
    // The status is that of the path itself, so a link to a folder is refused as well.
    const struct stat status = FileTree::status(source);
    if (!S_ISDIR(status.st_mode))
        throw std::runtime_error("Cannot copy " + source + ": it is not a folder.");
    copyFolder(source, destination, status);
}

} // namespace hn::TreeCopy
