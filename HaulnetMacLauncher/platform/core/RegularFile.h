#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace hn {

// A file that someone else may have put at a path (a log, a bottle's configuration), opened for
// reading only if it is a regular file: one open that refuses a final symbolic link and never
// waits for a FIFO writer, then a check of what was opened, so nothing sits between the check
// and the reads. A device, FIFO, socket, folder or link is refused before a byte is read, so a
// read can neither block nor run on without end. Safe from any thread.
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Empty when the file is open; else why it was refused ("it is a symbolic link", "it is
    // not a regular file", or the system's reason).
    const QString& error() const { return m_error; }
    bool isOpen() const { return m_error.isEmpty(); }
    // The system's error when the open failed; 0 when it is open or was refused for what it is.
    int errorNumber() const { return m_errorNumber; }
    // Nothing is at the path (the open failed with ENOENT).
    bool missing() const { return m_missing; }

    // Of the open file, as it was opened.
    qint64 size() const { return m_size; }
    mode_t permissions() const { return m_permissions; }
    // The content's last modification, in UTC, to the millisecond.
    const QDateTime& modified() const { return m_modified; }

    // Up to `count` bytes from `offset`; nothing on a read error.
    std::optional<QByteArray> read(qint64 offset, qint64 count) const;

private:
    int m_fd = -1;
    QString m_error;
    int m_errorNumber = 0;
    bool m_missing = false;
    qint64 m_size = 0;
    mode_t m_permissions = 0;
    QDateTime m_modified;
};

} // namespace hn
