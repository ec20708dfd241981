#include "platform/core/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace hn::PrivateFolder {

void make(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error(
            QStringLiteral("cannot create the folder %1; check that its parent is writable")
                .arg(folder)
                .toStdString());
}

} // namespace hn::PrivateFolder
