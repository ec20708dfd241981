/*
 * Opens a path once, checks what the descriptor refers to, and records size, permission bits and
 * modification time from that same descriptor. A refusal puts a text in m_error, which makes
 * isOpen() false and read() return nothing. The destructor closes whatever was opened, refused or
 * not.
 */
#include "platform/core/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hn {

RegularFile::RegularFile(const QString& path) {
    m_fd = ::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        m_errorNumber = errno;
        m_missing = errno == ENOENT;
        m_error = errno == ELOOP ? QStringLiteral("it is a symbolic link")
                                 : QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        m_errorNumber = errno;
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // No system call failed here, so m_errorNumber stays 0 and only the text tells of the refusal.
    if (!S_ISREG(info.st_mode)) {
        m_error = QStringLiteral("it is not a regular file");
        return;
    }
    m_size = info.st_size;
    m_permissions = info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    // Nanoseconds are cut to whole milliseconds: 5 s and 250999999 ns give 5250.
    m_modified = QDateTime::fromMSecsSinceEpoch(
        qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

RegularFile::~RegularFile() {
    if (m_fd >= 0)
        ::close(m_fd); // a failed close cannot lose what was only read
}

std::optional<QByteArray> RegularFile::read(qint64 offset, qint64 count) const {
    if (!isOpen() || offset < 0 || count < 0)
        return std::nullopt;
    QByteArray bytes(count, Qt::Uninitialized);
    qint64 done = 0;
    while (done < count) {
        // pread takes its own offset, so reads share no file position. It may return less than
        // asked: 100 bytes wanted at offset 50 of a 120-byte file give 70, then 0, and the array
        // is cut to 70.
        const ssize_t got = ::pread(m_fd, bytes.data() + done, static_cast<size_t>(count - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

} // namespace hn
