/*
 * Checks one archive member from its description alone, without touching the disk. check() cleans
 * the member's path through checkedRelativePath(), then looks at its mode bits and kind, and puts
 * a link's target through the same path rules. The first broken rule throws; otherwise the cleaned
 * path comes back.
 */
#include "platform/update/ArchiveMemberCheck.h"

#include <QStringList>
#include <sys/stat.h>

namespace hn {
namespace {

// The two-argument arg() fills both places at once, so a "%2" inside a member's name stays as it
// is.
[[noreturn]] void refuse(const QString& member, const QString& why) {
    throw ArchiveMemberCheck::Error(
        QStringLiteral("The update archive was refused: its member \"%1\" %2.")
            .arg(member, why)
            .toStdString());
}

} // namespace

QString ArchiveMemberCheck::checkedRelativePath(const QString& path, const QString& member,
                                                const char* what) {
    if (path.isEmpty())
        refuse(member, QStringLiteral("has an empty %1").arg(QLatin1String(what)));
    if (path.startsWith(u'/'))
        refuse(member, QStringLiteral("has an absolute %1").arg(QLatin1String(what)));
    QStringList kept;
    // Whole parts are compared: "./App//a..b/" becomes "App/a..b", while "App/../b" is refused
    // though it would stay inside.
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            refuse(member, QStringLiteral("has \"..\" in its %1").arg(QLatin1String(what)));
        if (part != u".")
            kept << part;
    }
    return kept.join(u'/');
}

QString ArchiveMemberCheck::check(const ArchiveMember& member) {
    const QString path = checkedRelativePath(member.path, member.path, "path");
    if (member.mode & (S_ISUID | S_ISGID))
        refuse(member.path, QStringLiteral("has a set-user-ID or set-group-ID bit"));
    switch (member.kind) {
    case ArchiveMember::Kind::special:
        refuse(member.path, QStringLiteral("is a device, pipe or socket"));
    case ArchiveMember::Kind::symlink:
    case ArchiveMember::Kind::hardlink:
        // An entry such as "./" cleans to an empty path, which only a directory may have.
        if (path.isEmpty())
            refuse(member.path, QStringLiteral("makes the folder itself a link"));
        // Called for its checks alone; the cleaned target is discarded and the member keeps its
        // own.
        checkedRelativePath(member.linkTarget, member.path, "link target");
        break;
    case ArchiveMember::Kind::file:
        if (path.isEmpty())
            refuse(member.path, QStringLiteral("has no file name"));
        break;
    case ArchiveMember::Kind::directory:
        break;
    }
    return path;
}

} // namespace hn
