// The check of an update archive's members: whatever it accepts stays inside the folder it
// unpacks into. The input is "<kind byte><mode byte pair><path>\0<link target>".
#include "QtFuzzInput.h"
#include "platform/update/ArchiveMemberCheck.h"

#include <QStringList>

namespace {

// Only a whole part equal to ".." counts, so "a/..b" passes, while "a/../b" fails although it
// would resolve inside the folder.
bool staysInside(const QString& path) {
    return !path.startsWith(u'/') && !path.split(u'/').contains(QStringLiteral(".."));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The three header bytes must exist before data[0] to data[2] are read; an empty path after
    // them is allowed.
    if (size < 3)
        return 0;
    hn::ArchiveMember member;
    member.kind = static_cast<hn::ArchiveMember::Kind>(data[0] % 5);
    // The first byte is the high one: 0x89 0xED gives 0104755, and the mask leaves 04755, so
    // set-id bits still reach the check.
    member.mode = static_cast<unsigned>((data[1] << 8) | data[2]) & 07777u;
    const QByteArray rest = hn::fuzz::bytes(data + 3, size - 3);
    // The first NUL ends the path; without one, all the rest is the path and the link target is
    // left unset.
    const qsizetype split = rest.indexOf('\0');
    member.path = QString::fromUtf8(split < 0 ? rest : rest.left(split));
    if (split >= 0)
        member.linkTarget = QString::fromUtf8(rest.mid(split + 1));
    try {
        const QString path = hn::ArchiveMemberCheck::check(member);
        hn::fuzz::require(staysInside(path), "an accepted member's path stays inside");
        hn::fuzz::require(!path.split(u'/').contains(QStringLiteral(".")),
                          "an accepted member's path has no \".\" parts left");
        hn::fuzz::require((member.mode & 06000u) == 0, "no set-id bit is accepted");
        hn::fuzz::require(member.kind != hn::ArchiveMember::Kind::special,
                          "no device, pipe or socket is accepted");
        // The target is judged as written, not resolved from the link's own folder, so "../b"
        // breaks the property even for a link at "a/link".
        if (member.kind == hn::ArchiveMember::Kind::symlink ||
            member.kind == hn::ArchiveMember::Kind::hardlink)
            hn::fuzz::require(!member.linkTarget.isEmpty() && staysInside(member.linkTarget),
                              "an accepted link's target stays inside");
    } catch (const hn::ArchiveMemberCheck::Error&) {
    }
    return 0;
}
