#include "platform/core/AtomicFile.h"

#include "platform/core/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hn::AtomicFile {
namespace {

// A temporary is "<file name>.tmp-" and six letters or digits: a name nobody gives a file of
// their own, so removing leftovers never takes one.
const QString temporaryInfix = QStringLiteral(".tmp-");

std::mutex& hookMutex() {
    static std::mutex mutex;
    return mutex;
}

StepHook& stepHook() {
    static StepHook hook;
    return hook;
}

// 0, or the error a test's hook makes the step fail with.
int before(Step step, const QString& path) {
    StepHook hook;
    {
        const std::lock_guard lock(hookMutex());
        hook = stepHook();
    }
    return hook ? hook(step, path) : 0;
}

using SystemError::fail;

// Gives the new file its mode before its first byte, writes the bytes and flushes them to
// disk. 0 when all went well, else the errno of the first step that failed; the descriptor is
// closed either way.
int fill(int fd, const QByteArray& bytes, mode_t mode, const QString& path) {
    int error = before(Step::mode, path);
    if (error == 0 && ::fchmod(fd, mode) != 0)
        error = errno;
    qint64 written = 0;
    while (error == 0 && written < bytes.size()) {
        if ((error = before(Step::write, path)) != 0)
            break;
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            written += n;
    }
    if (error == 0)
        error = before(Step::sync, path);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    const int closeError = before(Step::close, path);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error != 0 ? error : closeError;
}

int rename(const QByteArray& from, const QString& path) {
    if (const int error = before(Step::rename, path))
        return error;
    return ::rename(from.constData(), QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

// The rename is done by now and cannot be taken back, so a folder that cannot be flushed
// leaves the file replaced; only a power loss could still undo it.
void syncFolder(const QString& path) {
    if (before(Step::syncFolder, path) != 0)
        return;
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A new temporary, locked (flock) for as long as the write runs, so that removeLeftovers run
// by another process meanwhile passes it over. The lock is taken through a descriptor of its
// own that only reads, so the file still has one writer. The descriptors, or -1 and the
// errno when it cannot be made; the lock's is -1 where the file system has no locks.
struct Temporary {
    int fd = -1;
    int lock = -1;
    int error = 0;
};

Temporary makeTemporary(QByteArray& name) {
    const QByteArray pattern = name;
    for (;;) {
        name = pattern;
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return {-1, -1, errno};
        const int lock = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        while (lock >= 0 && ::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
        // Removed as a leftover between its making and its lock, it is no longer ours.
        struct stat written {};
        struct stat locked {};
        const bool removed = lock < 0
                                 ? errno == ENOENT
                                 : ::fstat(fd, &written) != 0 || ::fstat(lock, &locked) != 0 ||
                                       written.st_nlink == 0 || written.st_ino != locked.st_ino ||
                                       written.st_dev != locked.st_dev;
        if (!removed)
            return {fd, lock, 0};
        if (lock >= 0)
            ::close(lock);
        ::close(fd);
    }
}

// Removes one temporary when it is a regular file of this user that no running write holds
// locked. It is opened without following a link and without waiting, locked, and removed
// only while the name still leads to what was locked.
bool removeLeftover(const QByteArray& entry) {
    const int fd =
        ::open(entry.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat opened {};
    struct stat named {};
    const bool removable = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                           opened.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                           ::lstat(entry.constData(), &named) == 0 &&
                           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
                           ::unlink(entry.constData()) == 0;
    ::close(fd);
    return removable;
}

} // namespace

void write(const QString& path, const QByteArray& bytes, mode_t mode) {
    // mkostemp makes the name anew with O_EXCL (so nothing planted there is followed) and
    // mode 0600; close-on-exec keeps a child started meanwhile from inheriting it.
    QByteArray temporary = QFile::encodeName(path + temporaryInfix + QStringLiteral("XXXXXX"));
    int error = before(Step::create, path);
    const Temporary made = error == 0 ? makeTemporary(temporary) : Temporary{-1, -1, error};
    if (made.fd < 0)
        fail(QStringLiteral("cannot create a file in %1: %2")
                 .arg(QFileInfo(path).absolutePath(), SystemError::text(made.error)));
    error = fill(made.fd, bytes, mode, path);
    // rename replaces whatever is at the name, a link included, without following it.
    if (error == 0)
        error = rename(temporary, path);
    if (error != 0)
        ::unlink(temporary.constData());
    if (made.lock >= 0)
        ::close(made.lock);
    if (error != 0)
        fail(QStringLiteral("cannot write %1: %2").arg(path, SystemError::text(error)));
    syncFolder(path);
}

int removeLeftovers(const QString& path) {
    const QFileInfo target(path);
    return removeLeftovers(target.absolutePath(), QRegularExpression::escape(target.fileName()));
}

int removeLeftovers(const QString& folder, const QString& fileNames) {
    const QDir dir(folder);
    const QRegularExpression pattern(QStringLiteral("^(?:") + fileNames + QStringLiteral(")") +
                                     QRegularExpression::escape(temporaryInfix) +
                                     QStringLiteral("[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (pattern.match(name).hasMatch() && removeLeftover(QFile::encodeName(dir.filePath(name))))
            ++removed;
    }
    return removed;
}

void setStepHook(StepHook hook) {
    const std::lock_guard lock(hookMutex());
    stepHook() = std::move(hook);
}

} // namespace hn::AtomicFile
