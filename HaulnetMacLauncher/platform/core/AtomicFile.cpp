#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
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

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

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

} // namespace

void write(const QString& path, const QByteArray& bytes, mode_t mode) {
    // mkostemp makes the name anew with O_EXCL (so nothing planted there is followed) and
    // mode 0600; close-on-exec keeps a child started meanwhile from inheriting it.
    QByteArray temporary = QFile::encodeName(path + temporaryInfix + QStringLiteral("XXXXXX"));
    int error = before(Step::create, path);
    const int fd = error == 0 ? ::mkostemp(temporary.data(), O_CLOEXEC) : -1;
    if (fd < 0)
        fail(QStringLiteral("cannot create a file in %1: %2")
                 .arg(QFileInfo(path).absolutePath(), systemError(error != 0 ? error : errno)));
    error = fill(fd, bytes, mode, path);
    // rename replaces whatever is at the name, a link included, without following it.
    if (error == 0)
        error = rename(temporary, path);
    if (error != 0) {
        ::unlink(temporary.constData());
        fail(QStringLiteral("cannot write %1: %2").arg(path, systemError(error)));
    }
    syncFolder(path);
}

int removeLeftovers(const QString& path) {
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QRegularExpression pattern(
        QStringLiteral("^") + QRegularExpression::escape(target.fileName()) +
        QRegularExpression::escape(temporaryInfix) + QStringLiteral("[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray entry = QFile::encodeName(folder.filePath(name));
        struct stat info {};
        if (::lstat(entry.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (::unlink(entry.constData()) == 0)
            ++removed;
    }
    return removed;
}

void setStepHook(StepHook hook) {
    const std::lock_guard lock(hookMutex());
    stepHook() = std::move(hook);
}

} // namespace hn::AtomicFile
