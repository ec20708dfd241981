#include "platform/update/OwnedTree.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hn::OwnedTree {
namespace {

// Deeper than any bundle or update folder; each level holds two descriptors while it is
// emptied, so this also keeps a crafted tree from taking them all.
constexpr int maxDepth = 128;

// The folder `name` in the folder `parent`, opened when it is a folder of the user's; -1 else.
int openOwnFolder(int parent, const QByteArray& name) {
    const int fd =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The names in the open folder `fd`, read before anything in it is removed.
bool listNames(int fd, QList<QByteArray>& names) {
    const int listingFd = ::dup(fd);
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (!listing) {
        if (listingFd >= 0)
            ::close(listingFd);
        return false;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    return true;
}

// Whether `gid` is the group of the user alone that systems with a group per user make.
bool isUsersOwnGroup(gid_t gid) {
    if (gid != ::getgid())
        return false;
    char buffer[16384];
    group groupEntry{};
    group* group = nullptr;
    if (::getgrgid_r(gid, &groupEntry, buffer, sizeof buffer, &group) != 0 || !group)
        return false;
    QByteArrayList members;
    for (char** member = group->gr_mem; member && *member; ++member)
        members << QByteArray(*member);
    const QByteArray groupName(group->gr_name);
    passwd userEntry{};
    passwd* user = nullptr;
    if (::getpwuid_r(::getuid(), &userEntry, buffer, sizeof buffer, &user) != 0 || !user)
        return false;
    return isGroupOfTheUserAlone(groupName, members, QByteArray(user->pw_name));
}

// Whether an account other than the user (and the system's) may add, rename or remove the
// entries of the folder described by `folder`.
bool othersMayWrite(const struct stat& folder) {
    if (folder.st_uid != ::getuid() && folder.st_uid != 0)
        return true;
    if (folder.st_mode & S_IWOTH)
        return true;
    return (folder.st_mode & S_IWGRP) && !isUsersOwnGroup(folder.st_gid);
}

bool removeEntries(int fd, int depth);

// Empties and removes the folder `name` of the open folder `parent`, when it is the user's.
bool removeFolder(int parent, const QByteArray& name, int depth) {
    if (depth >= maxDepth)
        return false;
    const int fd = openOwnFolder(parent, name);
    if (fd < 0)
        return false;
    const bool emptied = removeEntries(fd, depth + 1);
    ::close(fd);
    return emptied && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

// Removes the entry `name` of the open folder `parent`: a folder with what it holds, anything
// else (a link too) by its name.
bool removeEntry(int parent, const QByteArray& name, int depth) {
    struct stat info {};
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
        return removeFolder(parent, name, depth);
    return ::unlinkat(parent, name.constData(), 0) == 0;
}

bool removeEntries(int fd, int depth) {
    QList<QByteArray> names;
    if (!listNames(fd, names))
        return false;
    bool all = true;
    for (const QByteArray& name : names)
        all = removeEntry(fd, name, depth) && all;
    return all;
}

} // namespace

bool isGroupOfTheUserAlone(const QByteArray& groupName, const QByteArrayList& members,
                           const QByteArray& userName) {
    // A group that many accounts have as their first one ("users", "staff") lists none of them
    // either, so an empty list alone says nothing.
    return members.isEmpty() && groupName == userName;
}

bool remove(const QString& path) {
    const QFileInfo entry(path);
    const int parent =
        ::open(QFile::encodeName(entry.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool removed = removeFolder(parent, QFile::encodeName(entry.fileName()), 0);
    ::close(parent);
    return removed;
}

std::optional<QStringList> folders(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringList();
    struct stat info {};
    QList<QByteArray> names;
    if (::fstat(fd, &info) != 0 || othersMayWrite(info)) {
        ::close(fd);
        return std::nullopt;
    }
    QStringList found;
    if (listNames(fd, names)) {
        for (const QByteArray& name : names) {
            struct stat entry {};
            if (::fstatat(fd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(entry.st_mode) && entry.st_uid == ::getuid())
                found << QFile::decodeName(name);
        }
    }
    ::close(fd);
    return found;
}

} // namespace hn::OwnedTree
