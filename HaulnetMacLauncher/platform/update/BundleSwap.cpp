/*
 * Replaces an installed bundle with a new one and finds what earlier replacements left behind.
 * install() first syncs the new bundle, then has swap() change the names, syncs the folders
 * concerned and removes the old bundle. swap() tries a single-step exchange and falls back to two
 * renames where that is unsupported. This disk work goes through the functions in FileSystem, with
 * real() supplying the system's own; the rename and sync functions return a failure text, empty on
 * success.
 */
#include "platform/update/BundleSwap.h"

#include "platform/update/OwnedTree.h"
#include "platform/update/UpdateStaging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hn {
namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// swap() names the old bundle with this prefix and leftovers() searches for it, so both must keep
// using it. For Demo.app it gives ".Demo.app.old-".
QString asidePrefix(const QFileInfo& running) {
    return QStringLiteral(".%1.old-").arg(running.fileName());
}

int systemExchange(const char* first, const char* second) {
#if defined(__APPLE__)
    return ::renamex_np(first, second, RENAME_SWAP);
#elif defined(RENAME_EXCHANGE)
    return ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
#else
    (void)first;
    (void)second;
    // Mimics a failed system call, so that exchangeUnsupported() sends swap() to its two renames.
    errno = ENOSYS;
    return -1;
#endif
}

// Whether the system's answer means that it swaps no names in one step, here or on this file
// system, so two renames do it instead.
bool exchangeUnsupported(int error) {
#if defined(__APPLE__)
    return error == ENOTSUP || error == EINVAL;
#else
    // ENOSYS: a kernel without renameat2; EINVAL: a file system without the exchange.
    return error == ENOSYS || error == EINVAL;
#endif
}

BundleSwap::Exchange exchangeNames(const BundleSwap::FileSystem::SystemExchange& call,
                                   const QString& first, const QString& second) {
    if (call(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()) == 0)
        return {};
    // Saved at once, before a later call can overwrite errno. Codes other than the unsupported
    // ones, such as EXDEV for bundles on different file systems, count as a real failure and end
    // the update.
    const int error = errno;
    if (exchangeUnsupported(error))
        return {BundleSwap::Exchange::Result::unsupported, {}};
    return {BundleSwap::Exchange::Result::failed, systemReason(error)};
}

// fsync of the entry `name` in the folder `parent`, and of everything beneath it when it is a
// folder. A link is not followed: its name is on disk with its folder's.
QString syncEntry(int parent, const QByteArray& name, const QString& path) {
    struct stat info {};
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return QStringLiteral("%1: %2").arg(path, systemReason(errno));
    const bool folder = S_ISDIR(info.st_mode);
    // Links, pipes and devices count as done; opening a pipe for reading could block.
    if (!folder && !S_ISREG(info.st_mode))
        return {};
    const int fd = ::openat(parent, name.constData(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return QStringLiteral("%1: %2").arg(path, systemReason(errno));
    QString failure;
    if (folder) {
        // The listing takes its own descriptor, so this one stays for the fsync.
        const int listingFd = ::dup(fd);
        if (DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr) {
            while (const dirent* entry = ::readdir(listing)) {
                const QByteArray child(entry->d_name);
                if (child == "." || child == "..")
                    continue;
                // Children are opened relative to fd, and `path` only serves the message. Each
                // level keeps two descriptors open while it descends.
                failure = syncEntry(fd, child, path + u'/' + QFile::decodeName(child));
                if (!failure.isEmpty())
                    break;
            }
            ::closedir(listing);
        } else {
            failure = QStringLiteral("%1: %2").arg(path, systemReason(errno));
            if (listingFd >= 0)
                ::close(listingFd);
        }
    }
    // The contents go first and the folder itself last; after a failure in a child the folder is
    // not synced.
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = QStringLiteral("%1: %2").arg(path, systemReason(errno));
    ::close(fd);
    return failure;
}

QString syncWholeTree(const QString& path) {
    return syncEntry(AT_FDCWD, QFile::encodeName(path), path);
}

// Syncs the folder's list of names, which is what a rename changes, and not the files in it.
QString syncOneFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("%1: %2").arg(path, systemReason(errno));
    const QString failure =
        ::fsync(fd) == 0 ? QString() : QStringLiteral("%1: %2").arg(path, systemReason(errno));
    ::close(fd);
    return failure;
}

} // namespace

BundleSwap::FileSystem BundleSwap::FileSystem::real() {
    return real(systemExchange);
}

// The functions are matched to FileSystem's members by position. Passing an exchange that fails
// with EINVAL drives swap() down the two-rename path even on a system that has the exchange.
BundleSwap::FileSystem BundleSwap::FileSystem::real(SystemExchange systemExchange) {
    return {
        [](const QString& from, const QString& to) {
            if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) ==
                0)
                return QString();
            return systemReason(errno);
        },
        [systemExchange = std::move(systemExchange)](const QString& first, const QString& second) {
            return exchangeNames(systemExchange, first, second);
        },
        syncWholeTree,
        syncOneFolder,
        OwnedTree::remove,
    };
}

BundleSwap::BundleSwap(FileSystem fileSystem) : m_fileSystem(std::move(fileSystem)) {}

QString BundleSwap::install(const QString& runningBundle, const QString& newBundle) {
    // Must come before the swap: otherwise the new name could reach the disk ahead of the files'
    // contents. Throwing here leaves both bundles where they were.
    if (const QString why = m_fileSystem.syncTree(newBundle); !why.isEmpty())
        throw Error(QStringLiteral("The new launcher could not be written to disk (%1); nothing "
                                   "was changed. Check the disk and try the update again.")
                        .arg(why)
                        .toStdString());
    QString old;
    swap(runningBundle, newBundle, old);
    // The new names on disk before the old bundle goes: a power cut now finds one of the two
    // bundles whole at the bundle's path. Should the folder not sync, the swap still stands.
    m_fileSystem.syncFolder(QFileInfo(runningBundle).path());
    // After an exchange this is the folder that held the new bundle; after two renames it is the
    // running bundle's folder again.
    m_fileSystem.syncFolder(QFileInfo(old).path());
    // A failed removal is no error, as the new bundle is already in place. The caller gets the
    // path of what remains, or an empty string.
    if (m_fileSystem.removeAll(old))
        return {};
    return old;
}

// Puts the new bundle at the running bundle's path; `old` is then where the old bundle is.
void BundleSwap::swap(const QString& runningBundle, const QString& newBundle, QString& old) {
    const Exchange exchange = m_fileSystem.exchange(newBundle, runningBundle);
    if (exchange.result == Exchange::Result::done) {
        // The names were traded, so the old bundle now sits at the path the new one had.
        old = newBundle;
        return;
    }
    if (exchange.result == Exchange::Result::failed)
        throw Error(QStringLiteral("The new launcher could not take the place of %1 (%2); the "
                                   "running one is unchanged.")
                        .arg(runningBundle, exchange.reason)
                        .toStdString());
    const QFileInfo running(runningBundle);
    // Staying in the same folder keeps the rename on one file system, and the fresh UUID keeps the
    // name from meeting an older leftover.
    old = running.dir().filePath(asidePrefix(running) +
                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (const QString why = m_fileSystem.rename(runningBundle, old); !why.isEmpty())
        throw Error(QStringLiteral("The running launcher at %1 could not be moved aside (%2); "
                                   "nothing was changed. Check that its folder is writable.")
                        .arg(runningBundle, why)
                        .toStdString());
    // Since the rename above nothing stands at the bundle's path, so a failure here must try to
    // put the old one back. If that fails too, the message carries `old`, because the exception is
    // all the caller gets.
    if (const QString why = m_fileSystem.rename(newBundle, runningBundle); !why.isEmpty()) {
        const QString back = m_fileSystem.rename(old, runningBundle);
        throw Error(
            (back.isEmpty()
                 ? QStringLiteral("The new launcher could not take the place of %1 (%2); the "
                                  "running one was put back unchanged.")
                       .arg(runningBundle, why)
                 : QStringLiteral("The new launcher could not take the place of %1 (%2), and the "
                                  "running one could not be put back (%3): it is at %4; move it "
                                  "back by hand.")
                       .arg(runningBundle, why, back, old))
                .toStdString());
    }
}

QStringList BundleSwap::leftovers(const QString& runningBundle) {
    // A trailing slash would make fileName() empty and path() the bundle itself, so it is cleaned
    // off first.
    const QFileInfo running(QDir::cleanPath(runningBundle));
    const std::optional<QStringList> folders = OwnedTree::folders(running.path());
    if (!folders) {
        qWarning("What earlier updates left beside %s stays: other accounts may change that "
                 "folder. Make it writable by you alone to have it cleaned up.",
                 qPrintable(running.filePath()));
        return {};
    }
    const QStringList prefixes = {asidePrefix(running),
                                  UpdateStaging::folderPrefix(running.filePath())};
    QStringList found;
    for (const QString& name : *folders) {
        for (const QString& prefix : prefixes) {
            // Something must follow the prefix: ".Demo.app.old-7f" counts, a bare ".Demo.app.old-"
            // does not.
            if (name.startsWith(prefix) && name.size() > prefix.size()) {
                found << running.dir().filePath(name);
                break;
            }
        }
    }
    found.sort();
    return found;
}

} // namespace hn
