#include "platform/core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace hn::AtomicFile {
namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// Gives the new file its mode before its first byte, writes the bytes and flushes them to
// disk. 0 when all went well, else the errno of the first step that failed; the descriptor is
// closed either way.
int fill(int fd, const QByteArray& bytes, mode_t mode) {
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    qint64 written = 0;
    while (error == 0 && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            written += n;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

void write(const QString& path, const QByteArray& bytes, mode_t mode) {
    // mkostemp makes the name anew with O_EXCL (so nothing planted there is followed) and
    // mode 0600; close-on-exec keeps a child started meanwhile from inheriting it.
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("cannot create a file in %1: %2")
                 .arg(QFileInfo(path).absolutePath(), systemError(errno)));
    int error = fill(fd, bytes, mode);
    // rename replaces whatever is at the name, a link included, without following it.
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        fail(QStringLiteral("cannot write %1: %2").arg(path, systemError(error)));
    }
}

} // namespace hn::AtomicFile
