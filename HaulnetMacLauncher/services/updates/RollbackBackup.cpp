/*
 * Makes a checked copy of the application bundle in a folder of its own, finds an earlier copy
 * that is still equal, and clears away copies that were never finished. forSession tries findEqual
 * first and falls back to save. save works under a hidden partial name in a fixed order of copy,
 * comparison, note and rename, so its folder gets the final name only after the other steps
 * succeeded. The partial paths this process is working on sit in one set behind a mutex, which
 * removePartial consults before it deletes a folder.
 */
#include "services/updates/RollbackBackup.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/PlatformPaths.h"
#include "platform/core/PrivateFolder.h"
#include "services/updates/FileTree.h"
#include "services/updates/RollbackBackupError.h"
#include "services/updates/TreeComparison.h"
#include "services/updates/TreeCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace hn::RollbackBackup {
namespace {

using BackupKind = RollbackBackupError::Kind;

QString infoText(const QVariantMap& info, const QString& key) {
    return info.contains(key) ? info.value(key).toString() : QStringLiteral("?");
}

// The folder and every missing folder above it, each made 0700; an existing
// folder is fine.
void makeRoot(const QString& root) {
    try {
        PrivateFolder::make(root);
    } catch (const std::runtime_error& error) {
        // Turned into the type save() promises its callers; nothing has been copied at this point.
        throw RollbackBackupError(BackupKind::fileSystem,
                                  std::string("No backup was made: ") + error.what());
    }
}

// A backup is made under ".<UUID>.partial" and takes its own name only when it is complete.
const QString partialSuffix = QStringLiteral(".partial");

QString partialName(const QString& folder) {
    // "/b/1A2B" becomes "/b/.1A2B.partial". Both names share one parent, so finishing a backup is
    // a plain rename. The folder must come without a trailing slash, or fileName() would be empty.
    const QFileInfo info(folder);
    return info.path() + QStringLiteral("/.") + info.fileName() + partialSuffix;
}

bool isPartialName(const QString& name) {
    // Fits what partialName makes of newBackupFolder's upper-case UUID: 8 hex digits, three groups
    // of 4, then 12. Lower-case digits do not match, so the pattern and the two functions must
    // change together.
    static const QRegularExpression pattern(
        QStringLiteral("^\\.[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.partial$"));
    return pattern.match(name).hasMatch();
}

std::mutex& partialMutex() {
    static std::mutex mutex;
    return mutex;
}

// The partial folders of this process's backups while they are made; guarded by
// partialMutex.
QSet<QString>& underWay() {
    static QSet<QString> folders;
    return folders;
}

// Marks a partial folder as being made here for as long as it lives.
class UnderWay {
public:
    explicit UnderWay(QString partial) : m_partial(std::move(partial)) {
        const std::lock_guard lock(partialMutex());
        // The set compares paths as text, so this must be the spelling removePartial builds: the
        // cleaned root, a slash and the partial name.
        underWay().insert(m_partial);
    }
    ~UnderWay() {
        const std::lock_guard lock(partialMutex());
        underWay().remove(m_partial);
    }
    // A copy's destructor would take the path out of the set while the first object still needs it
    // there.
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;

private:
    QString m_partial;
};

QString newBackupFolder(const QString& root) {
    return root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Makes the backup folder under its partial name.
void makeBackupFolder(const QString& folder) {
    const std::string path = QFile::encodeName(partialName(folder)).toStdString();
    // mkdir fails on an existing name, so two backups never share a folder. It makes one level
    // only, which is why makeRoot has to run before.
    if (::mkdir(path.c_str(), S_IRWXU) != 0)
        throw RollbackBackupError(
            BackupKind::fileSystem,
            FileTree::failure("Cannot create the backup folder", path, errno));
}

void complete(const QString& folder) {
    const QByteArray from = QFile::encodeName(partialName(folder));
    // The finished backup appears under its final name in one step, with its copy and note already
    // inside.
    if (::rename(from.constData(), QFile::encodeName(folder).constData()) != 0)
        throw RollbackBackupError(
            BackupKind::fileSystem,
            FileTree::failure("Cannot give the backup its name", from.toStdString(), errno));
}

void copyAndCheck(const QString& bundlePath, const QString& copyPath) {
    const std::string original = QFile::encodeName(bundlePath).toStdString();
    const std::string copy = QFile::encodeName(copyPath).toStdString();
    try {
        TreeCopy::copy(original, copy);
        // Throws inside this try block on purpose of its kind: corruptFile must reach the caller,
        // so the first handler below passes it on.
        if (const auto difference = TreeComparison::firstDifference(original, copy))
            throw RollbackBackupError(
                BackupKind::corruptFile,
                "The backup copy differs from the application: " + *difference +
                    " The backup was removed; check the disk and try again.");
    } catch (const RollbackBackupError&) {
        // This type is a std::exception too; without this handler the next one would turn
        // corruptFile into fileSystem.
        throw;
    } catch (const std::exception& error) {
        throw RollbackBackupError(BackupKind::fileSystem, error.what());
    }
}

void writeNote(const QString& path, const QByteArray& note) {
    try {
        AtomicFile::write(path, note, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    } catch (const std::runtime_error& error) {
        throw RollbackBackupError(BackupKind::fileSystem, error.what());
    }
}

const QString infoKeys[] = {QStringLiteral("CFBundleIdentifier"),
                            QStringLiteral("CFBundleShortVersionString"),
                            QStringLiteral("CFBundleVersion")};

bool sameBuild(const QVariantMap& running, const QVariantMap& copy) {
    for (const QString& key : infoKeys) {
        // A key missing on both sides compares equal, since value() gives an invalid QVariant for
        // each; a key missing on one side makes the builds differ.
        if (running.value(key) != copy.value(key))
            return false;
    }
    return true;
}

// A finished backup of the same build whose copy still matches the bundle entry by entry.
bool isEqualBackup(const std::string& original, const QVariantMap& info, const QString& folder,
                   const QString& copy) {
    struct stat note {};
    // lstat looks at the entry itself, so a link named RESTORE.txt does not count as the note.
    if (::lstat(QFile::encodeName(folder + QStringLiteral("/RESTORE.txt")).constData(), &note) !=
            0 ||
        !S_ISREG(note.st_mode))
        return false; // the note is written only after the copy passed its check
    // Comparing three values comes before the tree comparison, which may read every byte of both
    // bundles.
    if (!sameBuild(info, Bundle(copy).infoDictionaryOrEmpty()))
        return false;
    try {
        return !TreeComparison::firstDifference(original, QFile::encodeName(copy).toStdString());
    } catch (const std::exception&) {
        return false; // a copy that cannot be read is no backup to rely on
    }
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

// save and findEqual both build the copy's path from this name. If the name changes, findEqual no
// longer recognises backups made under the earlier one.
QString copyName(const Bundle& bundle) {
    if (bundle.identifier().endsWith(QStringLiteral(".preview")))
        return QStringLiteral("Haulnet Launcher Preview.app");
    // cleanPath drops a trailing slash: "/Applications/X.app/" gives "X.app", where fileName()
    // alone would give an empty name.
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
    // Checked before makeRoot, so a refused bundle leaves no folder behind. The comparison is
    // case-sensitive: "X.APP" is refused.
    if (QFileInfo(bundlePath).suffix() != QStringLiteral("app"))
        throw RollbackBackupError(
            BackupKind::corruptFile,
            "Cannot back up " + bundlePath.toStdString() +
                ": it is not an application bundle (a folder ending in .app).");
    makeRoot(root);
    const QString folder = newBackupFolder(QDir::cleanPath(root));
    const QString partial = partialName(folder);
    // Registered before the folder exists and declared outside the try block, so the mark is still
    // held while the handler below removes the folder. removePartial on another thread therefore
    // leaves the folder to this call.
    const UnderWay making(partial);
    makeBackupFolder(folder);
    try {
        copyAndCheck(bundlePath, partial + QLatin1Char('/') + copyName(bundle));
        // Must follow copyAndCheck, because isEqualBackup takes the note as the sign that the copy
        // passed its check.
        writeNote(partial + QStringLiteral("/RESTORE.txt"),
                  restoreNote(bundle.infoDictionaryOrEmpty(), QDateTime::currentDateTimeUtc()));
        complete(folder);
    } catch (...) {
        // A failed rename ends here as well, since the folder then still has its partial name. A
        // false result of the removal is ignored, so the caller gets the error that stopped the
        // backup.
        FileTree::remove(QFile::encodeName(partial).toStdString());
        throw;
    }
    return folder + QLatin1Char('/') + copyName(bundle);
}

int removePartial(const QString& root) {
    const QString cleanRoot = QDir::cleanPath(root);
    // Held through the whole scan and the removals. A save() that starts meanwhile waits in
    // UnderWay's constructor before it makes its folder, so nothing can be registered between the
    // check of the set and the removal.
    const std::lock_guard lock(partialMutex());
    std::vector<FileTree::Entry> entries;
    try {
        entries = FileTree::list(QFile::encodeName(cleanRoot).toStdString());
    } catch (const std::exception&) {
        return 0; // no backups folder yet
    }
    int removed = 0;
    for (const FileTree::Entry& entry : entries) {
        const QString name = QFile::decodeName(entry.name.c_str());
        const QString path = cleanRoot + QLatin1Char('/') + name;
        // The status is the entry's own, so a link to a folder fails S_ISDIR and stays. Folders
        // owned by another user are passed over as well.
        if (!isPartialName(name) || !S_ISDIR(entry.status.st_mode) ||
            entry.status.st_uid != ::geteuid() || underWay().contains(path))
            continue;
        // A folder that cannot be fully removed is reported and not counted, and the loop goes on
        // with the rest.
        if (FileTree::remove(QFile::encodeName(path).toStdString()))
            ++removed;
        else
            std::fprintf(stderr, "warning: an unfinished backup could not be removed: %s\n",
                         QFile::encodeName(path).constData());
    }
    return removed;
}

std::optional<QString> findEqual(const Bundle& bundle, const QString& root) {
    const QString cleanRoot = QDir::cleanPath(root);
    const std::string original =
        QFile::encodeName(QDir::cleanPath(bundle.bundlePath())).toStdString();
    const QVariantMap info = bundle.infoDictionaryOrEmpty();
    std::vector<FileTree::Entry> folders;
    try {
        folders = FileTree::list(QFile::encodeName(cleanRoot).toStdString());
    } catch (const std::exception&) {
        return std::nullopt; // no backups folder yet
    }
    for (const FileTree::Entry& entry : folders) {
        const QString name = QFile::decodeName(entry.name.c_str());
        // A backup ended after its note and before its rename is whole but not finished: the
        // next start removes it, so it never stands for one.
        if (!S_ISDIR(entry.status.st_mode) || name.endsWith(partialSuffix))
            continue;
        const QString folder = cleanRoot + QLatin1Char('/') + name;
        const QString copy = folder + QLatin1Char('/') + copyName(bundle);
        // The listing is sorted by name and the names are random UUIDs, so among several equal
        // backups the first by name is returned, not the newest.
        if (isEqualBackup(original, info, folder, copy))
            return copy;
    }
    return std::nullopt;
}

QString forSession(const Bundle& bundle, const QString& root) {
    // Both branches return the path of the application copy inside its backup folder. Errors can
    // come only from save, as findEqual answers an unreadable backup with nothing.
    if (const auto earlier = findEqual(bundle, root))
        return *earlier;
    return save(bundle, root);
}

QString save(const Bundle& bundle) {
    return save(bundle, directory());
}

} // namespace hn::RollbackBackup
