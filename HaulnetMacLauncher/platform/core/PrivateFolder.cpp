#include "platform/core/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace hn::PrivateFolder {

// Each missing folder is made with its final mode, so none is ever open to others, not even
// for a moment; the folders above are made first.
void make(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo(clean).isDir())
        return;
    const QString parent = QFileInfo(clean).path();
    if (parent != clean)
        make(parent);
    if (::mkdir(QFile::encodeName(clean).constData(), S_IRWXU) == 0)
        return;
    const int error = errno;
    if (error == EEXIST && QFileInfo(clean).isDir())
        return;
    throw std::runtime_error(
        QStringLiteral("the folder %1 cannot be created: %2; check that the folder above it is "
                       "writable")
            .arg(clean, QString::fromLocal8Bit(std::strerror(error)))
            .toStdString());
}

} // namespace hn::PrivateFolder
