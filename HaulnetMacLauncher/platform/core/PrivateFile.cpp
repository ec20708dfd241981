/*
 * Replaces a file by filling a temporary one and renaming it over the target, and creates folders
 * for the owner alone. Writing, flushing and renaming each go ahead only if the step before
 * succeeded; a failure once the temporary file exists removes it and ends in an exception with the
 * system's reason. That reason is read from errno, so it has to be fetched before another system
 * call can overwrite it.
 */
#include "platform/core/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace hn::PrivateFile {
namespace {

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

void writeAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    // The temporary file goes into the target's own folder because rename cannot move a file to
    // another file system.
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    // mkstemp creates the file 0600; the fchmod keeps it so under any umask.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail(QStringLiteral("cannot create a file in %1: %2; check that the folder exists and "
                            "is writable")
                 .arg(folder, systemError()));
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    qint64 written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    // Taken before close, which may change errno.
    const QString reason = systemError();
    // close stands on the left so that the descriptor is released even after an earlier step
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = ok ? systemError() : reason;
        ::unlink(temporary.constData());
        fail(QStringLiteral("cannot write %1: %2").arg(path, why));
    }
}

void makePrivateFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        fail(QStringLiteral("cannot create the folder %1; check that its parent is writable")
                 .arg(folder));
}

} // namespace hn::PrivateFile
