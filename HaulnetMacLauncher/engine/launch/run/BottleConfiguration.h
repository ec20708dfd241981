#pragma once

#include <QString>
#include <QtGlobal>
#include <stdexcept>

namespace hn::BottleConfiguration {

// Far above any real bottle's configuration (a few kilobytes).
inline constexpr qint64 maximumBytes = qint64(1) << 20;

// The configuration could not be taken as text: it is no regular file (a link, a FIFO, a
// device), larger than maximumBytes, unreadable or not UTF-8. It is never written then.
class UnreadableFile : public std::runtime_error {
public:
    UnreadableFile(QString path, const QString& what);
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Applies the graphics profile to the bottle's cxbottle.conf and answers whether the bottle
// must be restarted for it: true right after a change, and also while an earlier change's
// restart marker is still there (the launch script removes it once it has stopped the
// bottle). The marker is written before the configuration, so a changed configuration
// always has its marker. Both are written as new files renamed over their names
// (AtomicFile): the marker 0600, the configuration with the mode the file had. Throws
// UnreadableFile when the configuration cannot be read as text (it is opened without following
// a final link and without waiting, as a regular file of at most maximumBytes), and
// std::runtime_error when it cannot be rewritten safely or a file cannot be written.
bool apply(const QString& bottle, const QString& applicationDataDirectory);

} // namespace hn::BottleConfiguration
