#pragma once

#include <QString>
#include <stdexcept>

namespace hn {

// One member of an update archive, as the archive describes it.
struct ArchiveMember {
    enum class Kind { file, directory, symlink, hardlink, special };

    QString path;
    Kind kind = Kind::file;
    // The target of a symbolic or hard link; empty otherwise.
    QString linkTarget;
    // The permission bits with the set-id and sticky bits (as in st_mode, without the type).
    unsigned mode = 0644;
};

// Decides whether a member may be unpacked into the fresh update folder. Nothing it accepts can
// reach outside that folder: no absolute path, no ".." anywhere (in a link target either: with
// none in any member, no chain of links can climb out, whatever order the archive lists them
// in), no absolute link target, no device, pipe or socket, no set-user-ID or set-group-ID bit.
namespace ArchiveMemberCheck {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The member's path relative to the folder, with "." parts and trailing slashes dropped (empty
// for the folder itself). Throws Error naming the member and the rule it breaks.
QString check(const ArchiveMember& member);

// The same for a hard link's or symbolic link's target, relative to the folder for a hard link
// and to the member's own folder for a symbolic one.
QString checkedRelativePath(const QString& path, const QString& member, const char* what);

} // namespace ArchiveMemberCheck
} // namespace hn
