/*
 * Carries an update from a fresh folder to a checked bundle: create() makes the folder, the caller
 * stores the download at archivePath(), and prepare() verifies, unpacks and inspects it. No step
 * cleans up after a failure; remove() is left to the caller.
 */
#include "platform/update/UpdateStaging.h"

#include "platform/core/Bundle.h"
#include "platform/update/NewBundleCheck.h"
#include "platform/update/OwnedTree.h"
#include "platform/update/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace hn {

QString UpdateStaging::folderPrefix(const QString& runningBundle) {
    return QStringLiteral(".%1.update-").arg(QFileInfo(runningBundle).fileName());
}

UpdateStaging UpdateStaging::create(const QString& runningBundle) {
    const QFileInfo bundle(runningBundle);
    // mkdtemp() needs the six X at the end and replaces them in place, so `pattern` afterwards
    // holds the real path. For "App.app" the name begins ".App.app.update-".
    QByteArray pattern = QFile::encodeName(
        bundle.dir().filePath(folderPrefix(runningBundle) + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(
            QStringLiteral("No update folder could be made beside %1 (%2); check that its "
                           "folder is writable.")
                .arg(runningBundle, QString::fromLocal8Bit(std::strerror(errno)))
                .toStdString());
    return UpdateStaging(QFile::decodeName(pattern));
}

QString UpdateStaging::prepare(const UpdateItem& item, const QString& publicKey,
                               const Bundle& running, const UpdateArchive::Limits& limits) const {
    UpdateSignature::verifyFile(archivePath(), publicKey, item.edSignature);
    // mkdir() fails on an existing folder, so unpacking starts in an empty one and a second
    // prepare() on the same staging throws.
    if (::mkdir(QFile::encodeName(unpackedPath()).constData(), 0700) != 0)
        throw std::runtime_error(
            QStringLiteral("The update folder %1 could not be made (%2).")
                .arg(unpackedPath(), QString::fromLocal8Bit(std::strerror(errno)))
                .toStdString());
    UpdateArchive::unpack(archivePath(), unpackedPath(), limits);
    const QString bundle = UpdateArchive::findBundle(unpackedPath());
    // Runs last because it needs the unpacked bundle; its path is returned only if this check does
    // not throw.
    NewBundleCheck::check(Bundle(bundle), running);
    return bundle;
}

void UpdateStaging::remove() const {
    OwnedTree::remove(m_folder);
}

} // namespace hn
