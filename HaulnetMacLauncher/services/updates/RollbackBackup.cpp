#include "services/updates/RollbackBackup.h"

#include "platform/core/Bundle.h"
#include "platform/core/PlatformPaths.h"
#include "platform/core/PrivateFolder.h"
#include "services/updates/FileTree.h"
#include "services/updates/RollbackBackupError.h"
#include "services/updates/TreeComparison.h"
#include "services/updates/TreeCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <cerrno>
#include <sys/stat.h>

namespace hn::RollbackBackup {
namespace {

using Kind = RollbackBackupError::Kind;

QString infoText(const QVariantMap& info, const QString& key) {
    return info.contains(key) ? info.value(key).toString() : QStringLiteral("?");
}

// The folder and every missing folder above it, each made 0700; an existing
// folder is fine.
void makeRoot(const QString& root) {
    try {
        PrivateFolder::make(root);
    } catch (const std::runtime_error& error) {
        throw RollbackBackupError(Kind::fileSystem,
                                  std::string("No backup was made: ") + error.what());
    }
}

QString makeBackupFolder(const QString& root) {
    const QString folder =
        root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const std::string path = QFile::encodeName(folder).toStdString();
    if (::mkdir(path.c_str(), S_IRWXU) != 0)
        throw RollbackBackupError(
            Kind::fileSystem, FileTree::failure("Cannot create the backup folder", path, errno));
    return folder;
}

void copyAndCheck(const QString& bundlePath, const QString& copyPath) {
    const std::string original = QFile::encodeName(bundlePath).toStdString();
    const std::string copy = QFile::encodeName(copyPath).toStdString();
    try {
        TreeCopy::copy(original, copy);
        if (const auto difference = TreeComparison::firstDifference(original, copy))
            throw RollbackBackupError(
                Kind::corruptFile, "The backup copy differs from the application: " + *difference +
                                       " The backup was removed; check the disk and try again.");
    } catch (const RollbackBackupError&) {
        throw;
    } catch (const std::exception& error) {
        throw RollbackBackupError(Kind::fileSystem, error.what());
    }
}

void writeNote(const QString& path, const QByteArray& note) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(note) != note.size() || !file.commit())
        throw RollbackBackupError(Kind::fileSystem, "Cannot write " + path.toStdString() + ": " +
                                                        file.errorString().toStdString());
}

} // namespace

QString directory(const PlatformPaths& paths, const Bundle& bundle) {
    const QString identifier = bundle.identifier();
    return paths.applicationSupport + QStringLiteral("/Haulnet Mac Launcher/Backups/") +
           (identifier.isEmpty() ? QStringLiteral("unknown") : identifier);
}

QString directory() {
    return directory(PlatformPaths::current(), Bundle::main());
}

QString copyName(const Bundle& bundle) {
    if (bundle.identifier().endsWith(QStringLiteral(".preview")))
        return QStringLiteral("Haulnet Launcher Preview.app");
    return QFileInfo(QDir::cleanPath(bundle.bundlePath())).fileName();
}

QByteArray restoreNote(const QVariantMap& info, const QDateTime& created) {
    return (QStringLiteral("Version: ") +
            infoText(info, QStringLiteral("CFBundleShortVersionString")) +
            QStringLiteral("\nBuild: ") + infoText(info, QStringLiteral("CFBundleVersion")) +
            QStringLiteral("\nCreated: ") + created.toUTC().toString(Qt::ISODate) +
            QStringLiteral("\nQuit the launcher, then copy this app to Applications using Finder. "
                           "No game saves or bottle settings are included.\n"))
        .toUtf8();
}

QString save(const Bundle& bundle, const QString& root) {
    const QString bundlePath = QDir::cleanPath(bundle.bundlePath());
    if (QFileInfo(bundlePath).suffix() != QStringLiteral("app"))
        throw RollbackBackupError(
            Kind::corruptFile, "Cannot back up " + bundlePath.toStdString() +
                                   ": it is not an application bundle (a folder ending in .app).");
    makeRoot(root);
    const QString folder = makeBackupFolder(QDir::cleanPath(root));
    const QString copy = folder + QLatin1Char('/') + copyName(bundle);
    try {
        copyAndCheck(bundlePath, copy);
        writeNote(folder + QStringLiteral("/RESTORE.txt"),
                  restoreNote(bundle.infoDictionaryOrEmpty(), QDateTime::currentDateTimeUtc()));
    } catch (...) {
        FileTree::remove(QFile::encodeName(folder).toStdString());
        throw;
    }
    return copy;
}

QString save(const Bundle& bundle) {
    return save(bundle, directory());
}

} // namespace hn::RollbackBackup
