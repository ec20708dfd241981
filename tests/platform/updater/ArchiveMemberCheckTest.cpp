/*
 * Checks the rule that decides, one archive member at a time, whether it may be unpacked.
 * ArchiveMemberCheck::check looks at the path, kind, link target and mode, and either returns the
 * path cleaned up, relative to the target folder, or throws. One table holds members that pass
 * with the path they come to, the other members that must be refused.
 */
#include "platform/update/ArchiveMemberCheck.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

using Kind = ArchiveMember::Kind;

TEST(ArchiveMemberCheck, AcceptsMembersThatStayInsideTheFolder) {
    struct Case {
        ArchiveMember member;
        const char* path;
    };
    // Empty and "." parts of a path are dropped, so "./A.app//Contents/./MacOS/" comes to
    // "A.app/Contents/MacOS", and "./" to an empty path, the folder itself.
    const Case cases[] = {
        {{"A.app/Contents/Info.plist", Kind::file, {}, 0644}, "A.app/Contents/Info.plist"},
        {{"./A.app//Contents/./MacOS/", Kind::directory, {}, 0755}, "A.app/Contents/MacOS"},
        {{"./", Kind::directory, {}, 0755}, ""},
        {{"A.app/Current", Kind::symlink, "Versions/A", 0777}, "A.app/Current"},
        {{"A.app/Self", Kind::symlink, ".", 0777}, "A.app/Self"},
        {{"A.app/b", Kind::hardlink, "A.app/a", 0644}, "A.app/b"},
        {{"A.app/tool", Kind::file, {}, 01755}, "A.app/tool"}, // sticky is no set-id bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.path.toStdString());
        EXPECT_EQ(ArchiveMemberCheck::check(c.member), QString::fromLatin1(c.path));
    }
}

TEST(ArchiveMemberCheck, RefusesEveryMemberThatCouldReachOutside) {
    // An empty path is refused here, though "./" passes above. In the modes, 04000 is the
    // set-user-id bit and 02000 the set-group-id bit; either one is enough.
    const ArchiveMember cases[] = {
        {"/etc/passwd", Kind::file, {}, 0644},
        {"A.app/../../outside", Kind::file, {}, 0644},
        {"..", Kind::directory, {}, 0755},
        {"", Kind::file, {}, 0644},
        {"A.app/escape", Kind::symlink, "/etc", 0777},
        {"A.app/escape", Kind::symlink, "../..", 0777},
        // Stays inside on paper, but once "A.app/up" itself is a link the same text climbs
        // further: no ".." is accepted in a link at all.
        {"A.app/sub/up", Kind::symlink, "../x", 0777},
        {"A.app/escape", Kind::symlink, "", 0777},
        {"A.app/b", Kind::hardlink, "/etc/shadow", 0644},
        {"A.app/b", Kind::hardlink, "../../etc/shadow", 0644},
        {".", Kind::symlink, "A.app", 0777},
        {"A.app/tty", Kind::special, {}, 0644},
        {"A.app/setuid", Kind::file, {}, 04755},
        {"A.app/setgid", Kind::directory, {}, 02755},
    };
    for (const ArchiveMember& member : cases) {
        SCOPED_TRACE(member.path.toStdString() + " -> " + member.linkTarget.toStdString());
        EXPECT_THROW(ArchiveMemberCheck::check(member), ArchiveMemberCheck::Error);
    }
}

} // namespace
} // namespace hn
