#include "platform/update/OwnedTree.h"

#include "kit/TemporaryDirectory.h"
#include "platform/update/BundleSwap.h"
#include "support/UpdateFixture.h"

#include <algorithm>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hn {
namespace {

using namespace hn::test;

// An account of the system's that is not the one running the tests.
constexpr uid_t kAnotherAccount = 65534;

QString qt(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// The user's own files elsewhere, which no removal beside the bundle may reach.
struct Elsewhere {
    explicit Elsewhere(const fs::path& folder) : folder(folder) {
        writeFile(folder / "documents/letter.txt", "mine");
    }
    bool intact() const { return fs::exists(folder / "documents/letter.txt"); }
    fs::path folder;
};

TEST(OwnedTree, RemovesTheTreeAndItsLinksWithoutFollowingThem) {
    testkit::TemporaryDirectory home;
    const Elsewhere elsewhere(home.path() / "elsewhere");
    const fs::path tree = home.path() / "Apps/.Launcher.app.update-a1B2c3";
    makeBundle(tree / "unpacked/Launcher.app", {});
    fs::create_directory_symlink(elsewhere.folder / "documents", tree / "unpacked/documents");
    fs::create_symlink(elsewhere.folder / "documents/letter.txt", tree / "letter");
    fs::create_symlink("../../..", tree / "unpacked/Launcher.app/up");
    EXPECT_TRUE(OwnedTree::remove(qt(tree)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(elsewhere.intact());
}

// An entry that can't be removed keeps only itself: every other entry of the tree still goes,
// whatever the order the folder lists them in.
TEST(OwnedTree, AnEntryThatCannotBeRemovedKeepsOnlyItself) {
    testkit::TemporaryDirectory home;
    const fs::path tree = home.path() / "Apps/.Launcher.app.update-a1B2c3";
    const bool root = ::getuid() == 0;
    std::vector<fs::path> stuck;
    for (int i = 0; i < 8; ++i) {
        const fs::path kept = tree / ("kept-" + std::to_string(i));
        writeFile(kept / "inside.txt", "x");
        // Another account's folder is never entered; a folder of the user's that they may not
        // write keeps what is in it (both as the system enforces it for whoever runs).
        if (root)
            ASSERT_EQ(::chown(kept.c_str(), kAnotherAccount, kAnotherAccount), 0);
        else
            fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_exec);
        stuck.push_back(kept);
    }
    for (int i = 0; i < 8; ++i)
        writeFile(tree / ("gone-" + std::to_string(i) + ".txt"), "x");
    // The folder lists a removable entry after one that stays.
    bool stuckSeen = false, removableAfter = false;
    for (const auto& entry : fs::directory_iterator(tree)) {
        const bool isStuck = entry.path().filename().string().starts_with("kept-");
        stuckSeen = stuckSeen || isStuck;
        removableAfter = removableAfter || (stuckSeen && !isStuck);
    }
    ASSERT_TRUE(removableAfter);

    EXPECT_FALSE(OwnedTree::remove(qt(tree)));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(tree))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kept-0", "kept-1", "kept-2", "kept-3", "kept-4",
                                              "kept-5", "kept-6", "kept-7"}));
    for (const fs::path& kept : stuck)
        fs::permissions(kept, fs::perms::owner_all);
}

// A tree is entered 128 folders deep and no deeper, so a crafted one cannot take every
// descriptor: a deeper one stays from its 129th folder up, and the removal says so.
TEST(OwnedTree, ATreeDeeperThan128FoldersIsNotRemoved) {
    for (const int depth : {128, 129}) {
        SCOPED_TRACE(depth);
        testkit::TemporaryDirectory home;
        const fs::path tree = home.path() / "Apps/.Launcher.app.update-a1B2c3";
        fs::path deepest = tree;
        for (int level = 1; level < depth; ++level)
            deepest /= "d";
        writeFile(deepest / "inside.txt", "x");
        const bool removed = OwnedTree::remove(qt(tree));
        EXPECT_EQ(removed, depth <= 128);
        EXPECT_EQ(fs::exists(deepest / "inside.txt"), depth > 128);
    }
}

// Only a group named after the user that lists nobody is the user's alone.
TEST(OwnedTree, OnlyAGroupNamedAfterTheUserThatListsNobodyIsTheUsersAlone) {
    const struct {
        const char* group;
        QByteArrayList members;
        bool alone;
    } cases[] = {
        {"alice", {}, true},
        {"alice", {"bob"}, false},
        {"users", {}, false},
        {"staff", {"alice"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group + (" listing " + c.members.join(',').toStdString()));
        EXPECT_EQ(OwnedTree::isGroupOfTheUserAlone(c.group, c.members, "alice"), c.alone);
    }
}

// The sweep lists a leftover, and another account that may write the folder swaps it before
// it goes: what it became is refused, never emptied.
TEST(OwnedTree, ALeftoverSwappedAfterItWasListedIsLeftAlone) {
    testkit::TemporaryDirectory home;
    const fs::path apps = home.path() / "Apps";
    makeBundle(apps / "Launcher.app", {});
    const Elsewhere elsewhere(home.path() / "elsewhere");
    const fs::path leftover = apps / ".Launcher.app.update-a1B2c3";
    writeFile(leftover / "update.archive", "x");
    const QStringList listed = BundleSwap::leftovers(qt(apps / "Launcher.app"));
    ASSERT_EQ(listed, QStringList{qt(leftover)});

    fs::rename(leftover, home.path() / "moved");
    fs::create_directory_symlink(elsewhere.folder, leftover);
    EXPECT_FALSE(BundleSwap::FileSystem::real().removeAll(listed.front()));
    EXPECT_TRUE(elsewhere.intact());
    EXPECT_TRUE(fs::is_symlink(leftover));

    if (::getuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another account";
    fs::remove(leftover);
    writeFile(leftover / "theirs.txt", "theirs");
    ASSERT_EQ(::chown(leftover.c_str(), kAnotherAccount, kAnotherAccount), 0);
    EXPECT_FALSE(BundleSwap::FileSystem::real().removeAll(listed.front()));
    EXPECT_TRUE(fs::exists(leftover / "theirs.txt"));
}

// A group that lists no member and is not named after the user: as "users" or "staff", a group
// that every account may have as its first one. Nothing when the system has none.
std::optional<gid_t> sharedFirstGroup() {
    const passwd* user = ::getpwuid(::getuid());
    if (!user)
        return std::nullopt;
    const std::string userName = user->pw_name;
    std::optional<gid_t> found;
    ::setgrent();
    while (const group* each = ::getgrent()) {
        if (each->gr_name != userName && each->gr_gid != ::getgid() &&
            (each->gr_mem == nullptr || each->gr_mem[0] == nullptr)) {
            found = each->gr_gid;
            break;
        }
    }
    ::endgrent();
    return found;
}

// Whether the user's first group is named after the user and lists nobody.
bool ownGroupOfUser() {
    const passwd* user = ::getpwuid(::getuid());
    const group* first = ::getgrgid(::getgid());
    return user && first && std::string(first->gr_name) == user->pw_name &&
           (first->gr_mem == nullptr || first->gr_mem[0] == nullptr);
}

// The process runs with `gid` as its first group while it lives (root only).
class FirstGroup {
public:
    explicit FirstGroup(gid_t gid) : m_kept(::getgid()) {
        EXPECT_EQ(::setresgid(gid, gid, m_kept), 0);
    }
    ~FirstGroup() { EXPECT_EQ(::setresgid(m_kept, m_kept, m_kept), 0); }
    FirstGroup(const FirstGroup&) = delete;
    FirstGroup& operator=(const FirstGroup&) = delete;

private:
    gid_t m_kept;
};

// Only the user's folders are leftovers, and only in a folder no other account may change.
TEST(OwnedTree, TheSweepFindsNothingWhereOthersMayWrite) {
    const bool root = ::getuid() == 0;
    struct Case {
        const char* name;
        fs::perms mode;
        bool anotherOwner;  // of the folder beside the bundle (root only)
        bool anotherGroup;  // of the folder beside the bundle (root only)
        bool theirLeftover; // the leftover belongs to another account (root only)
        bool sharedGroup;   // the folder's group is the user's first one, but many accounts'
        bool found;
    };
    const fs::perms user = fs::perms::owner_all;
    const fs::perms read = fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec;
    const Case cases[] = {
        {"the user's folder", user | read, false, false, false, false, true},
        {"writable by everyone", fs::perms::all, false, false, false, false, false},
        {"writable by others", user | read | fs::perms::others_write, false, false, false, false,
         false},
        {"writable by another group", user | read | fs::perms::group_write, false, true, false,
         false, false},
        {"writable by the user's first group, which others share",
         user | read | fs::perms::group_write, false, false, false, true, false},
        {"another account's folder", user | read, true, false, false, false, false},
        // As systems with a group per user make it (root's own group on this one).
        {"writable by the user's own group", user | read | fs::perms::group_write, false, false,
         false, false, true},
        {"another account's leftover", user | read, false, false, true, false, false},
    };
    const std::optional<gid_t> shared = sharedFirstGroup();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!root && (c.anotherOwner || c.anotherGroup || c.theirLeftover || c.sharedGroup))
            continue;
        if (c.sharedGroup && !shared)
            continue;
        if (c.found && (c.mode & fs::perms::group_write) != fs::perms::none && !ownGroupOfUser())
            continue;
        testkit::TemporaryDirectory home;
        const fs::path apps = home.path() / "Apps";
        makeBundle(apps / "Launcher.app", {});
        const fs::path leftover = apps / ".Launcher.app.old-0c1e6a3e";
        makeBundle(leftover, {});
        if (c.theirLeftover) {
            ASSERT_EQ(::chown(leftover.c_str(), kAnotherAccount, kAnotherAccount), 0);
        }
        fs::permissions(apps, c.mode);
        if (c.anotherOwner || c.anotherGroup) {
            ASSERT_EQ(::chown(apps.c_str(), c.anotherOwner ? kAnotherAccount : ::getuid(),
                              c.anotherGroup ? kAnotherAccount : ::getgid()),
                      0);
        }
        if (c.sharedGroup) {
            ASSERT_EQ(::chown(apps.c_str(), ::getuid(), *shared), 0);
        }
        std::optional<FirstGroup> first;
        if (c.sharedGroup) {
            first.emplace(*shared);
        }
        const QStringList found = BundleSwap::leftovers(qt(apps / "Launcher.app"));
        EXPECT_EQ(found, c.found ? QStringList{qt(leftover)} : QStringList());
    }
}

} // namespace
} // namespace hn
