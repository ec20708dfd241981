#include "archive/SafeArchive.h"

#include "cli/CliTestSupport.h"
#include "cli/TestArchive.h"
#include "kit/TemporaryDirectory.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using test::Member;
using test::Packing;

std::vector<std::string> treeOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Links l0 -> l1 -> ... -> l<count-1> -> steamcmd.sh: walking l0 follows `count` links.
std::vector<Member> chainOf(int count) {
    std::vector<Member> links;
    for (int i = 0; i < count; ++i) {
        const std::string next = i + 1 < count ? "l" + std::to_string(i + 1) : "steamcmd.sh";
        links.push_back({"l" + std::to_string(i), "", next});
    }
    return links;
}

// Links l0 ... l<count-1>, all with the target `target`.
std::vector<Member> manyLinksTo(const std::string& target, int count) {
    std::vector<Member> links;
    for (int i = 0; i < count; ++i) {
        links.push_back({"l" + std::to_string(i), "", target});
    }
    return links;
}

std::string repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

// The process's umask for one test, and the one it had back afterwards.
class Umask {
public:
    explicit Umask(mode_t mask) : given_(::umask(mask)) {}
    ~Umask() { ::umask(given_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t given_;
};

TEST(IsWithinDirectory, ComparesWholeNormalisedComponents) {
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/x/steamcmd/a", "/x/steamcmd", true},
        {"/x/steamcmd", "/x/steamcmd", true},
        {"/x/steamcmd/", "/x/steamcmd", true},
        {"/x/steamcmd/./a/b", "/x/steamcmd/", true},
        {"/x/steamcmd-evil", "/x/steamcmd", false},
        {"/x/steamcmd-evil/a", "/x/steamcmd", false},
        {"/x/steamcmd/../y", "/x/steamcmd", false},
        {"/x/steamcmd/a/../../steamcmd/b", "/x/steamcmd", true},
        {"/x", "/x/steamcmd", false},
        {"/", "/x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_within_directory(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    }
}

class SafeArchiveTest : public ::testing::Test {
protected:
    fs::path folder() const { return root.path() / "steamcmd"; }
    void SetUp() override { fs::create_directories(folder()); }

    testkit::TemporaryDirectory root{"hn-archive"};
};

TEST_F(SafeArchiveTest, UnsafeMembersStopTheUnpackingBeforeAnythingIsWritten) {
    const Member good{"steamcmd.sh", "#!/bin/sh\n", "", 0755};
    const struct {
        const char* what;
        std::vector<Member> members;
        const char* message;
        bool zipCarriesIt = true; // zip has no hard links, devices or fifos
    } cases[] = {
        {"absolute",
         {good, {"/tmp/hn-evil", "x"}},
         "Attempted path traversal in tar archive: /tmp"},
        {"dot-dot leaving",
         {good, {"linux32/../../evil", "x"}},
         "Attempted path traversal in tar archive: linux32/../../evil"},
        {"dot-dot inside", {good, {"linux32/../evil", "x"}}, "Attempted path traversal"},
        {"sibling folder", {good, {"../steamcmd-evil/x", "x"}}, "Attempted path traversal"},
        {"absolute link",
         {good, {"l", "", "/etc"}},
         "Attempted path traversal in tar archive: link l"},
        {"link leaving",
         {good, {"a/l", "", "../../etc"}},
         "Attempted path traversal in tar archive: link"},
        {"link climbing out of a link",
         {good, {"a/up", "", ".."}, {"x", "", "a/up/.."}},
         "Attempted path traversal in tar archive: link x"},
        {"link climbing out of a later link",
         {good, {"x", "", "a/up/.."}, {"a/up", "", ".."}},
         "Attempted path traversal in tar archive: link x"},
        {"hard link leaving",
         {good, {"h", "", "", 0644, "../outside"}},
         "Attempted path traversal",
         false},
        {"character device",
         {good, {"dev", "", "", 0644, "", AE_IFCHR}},
         "Refusing member dev",
         false},
        {"fifo", {good, {"fifo", "", "", 0644, "", AE_IFIFO}}, "Refusing member fifo", false},
    };
    for (const auto& c : cases) {
        for (const Packing packing : {Packing::tarGz, Packing::zip}) {
            if (packing == Packing::zip && !c.zipCarriesIt) {
                continue;
            }
            const std::string bytes = test::packArchive(c.members, packing);
            // The error names the kind of archive it is.
            std::string message = c.message;
            if (const auto tar = message.find("tar archive");
                packing == Packing::zip && tar != std::string::npos) {
                message.replace(tar, 3, "zip");
            }
            try {
                check_and_unpack_tar(bytes, folder().string());
                ADD_FAILURE() << c.what << ": unpacked";
            } catch (const ArchiveError& error) {
                EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
                    << c.what << ": " << error.what();
            }
            EXPECT_TRUE(fs::is_empty(folder())) << c.what;
        }
    }
    EXPECT_FALSE(fs::exists(root.path() / "steamcmd-evil"));
}

// A link target is walked as the system walks it: a component that is itself a link of the
// archive is replaced by its target, so a climb through another link's name climbs from where
// that link points. Members are listed in both orders, so no order hides a later link.
TEST_F(SafeArchiveTest, LinksAreFollowedThroughTheArchivesOwnLinks) {
    const Member good{"steamcmd.sh", "#!/bin/sh\n", "", 0755};
    const std::string leaves = "Attempted path traversal in tar archive: link ";
    const std::string loops = "more than 40 links";
    const std::string tooLong = "it is longer than the 4096 bytes the system allows a path";
    const std::string hardToLink = "Refusing hard link h -> a/b/s: it names a symbolic link";
    const std::string tooMuch = "MiB of paths, far more than any release needs";
    // A link at the top walks its folder (nothing and a slash) and its target with its slash.
    const std::string longest = repeated("d/", 2047);
    const struct {
        const char* what;
        std::vector<Member> links;
        std::string message; // empty: unpacked, and every link leads beneath the folder
    } cases[] = {
        {"a sibling file", {{"linux32/libstdc++.so.6", "", "libstdc++.so.6.0.30"}}, ""},
        {"a climb that stays inside", {{"linux32/lib", "", "../linux64/lib"}}, ""},
        {"a link to the folder itself through a link",
         {{"a/b/l2", "", "../.."}, {"al", "", "a/b"}, {"Y", "", "al/l2"}},
         ""},
        {"a dangling target inside", {{"d", "", "missing/file"}}, ""},
        {"a climb through a link's name",
         {{"a/b/l2", "", "../.."}, {"al", "", "a/b"}, {"X", "", "al/l2/.."}},
         leaves + "X -> al/l2/.."},
        {"a climb through a chain of three links",
         {{"a/b/c/up", "", "../../.."}, {"p", "", "a/b/c"}, {"q", "", "p/up"}, {"X", "", "q/.."}},
         leaves + "X -> q/.."},
        {"a link below a link's name",
         {{"a/b", "", "."}, {"al", "", "a/b"}, {"al/x", "", "../.."}},
         leaves + "al/x -> ../.."},
        {"an absolute target", {{"l", "", "/etc"}}, leaves + "l -> /etc"},
        {"an absolute target at the end of a chain",
         {{"abs", "", "/etc"}, {"l", "", "abs/passwd"}},
         leaves},
        {"a climb to a sibling folder", {{"l", "", "../steamcmd-evil"}}, leaves + "l -> .."},
        {"a loop of two", {{"a", "", "b"}, {"b", "", "a"}}, loops},
        {"a link to itself", {{"s", "", "s"}}, loops},
        {"a link that grows through itself", {{"g", "", "g/x"}}, loops},
        {"a chain of as many links as the system follows", chainOf(40), ""},
        {"a chain of one link more", chainOf(41), loops},
        {"a target as long as the system's bound", {{"l", "", longest}}, ""},
        {"a target one byte longer", {{"l", "", longest + "x"}}, tooLong},
        {"a target of too many \".\" components", {{"l", "", repeated("./", 2100)}}, tooLong},
        // Each within its bound, together they would keep the check busy for minutes.
        {"many links of the longest target", manyLinksTo(longest, 70), tooMuch},
        {"targets that grow past the bound through a link",
         {{"a", "", "b/" + repeated("./", 1100)}, {"b", "", repeated("./", 1100) + "x"}},
         tooLong},
        // The hard link would be a second name of the link, at the top, where its target
        // leads two folders above the destination.
        {"a hard link to a link",
         {{"a/b/s", "", "../.."}, {"h", "", "", 0644, "a/b/s"}},
         hardToLink},
    };
    for (const auto& c : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", reversed" : ""));
            fs::remove_all(folder());
            fs::create_directories(folder());
            std::vector<Member> members = c.links;
            if (reversed) {
                std::reverse(members.begin(), members.end());
            }
            members.insert(members.begin(), good);
            try {
                check_and_unpack_tar(test::packArchive(members, Packing::tarGz), folder().string());
                EXPECT_EQ(c.message, "") << "unpacked";
            } catch (const ArchiveError& error) {
                EXPECT_NE(c.message, "") << error.what();
                EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                    << error.what();
                EXPECT_TRUE(fs::is_empty(folder()));
                continue;
            }
            for (const auto& link : c.links) {
                std::error_code ec;
                const fs::path resolved = fs::weakly_canonical(folder() / link.path, ec);
                EXPECT_FALSE(ec) << link.path << ": " << ec.message();
                EXPECT_TRUE(
                    is_within_directory(resolved.string(), fs::canonical(folder()).string()))
                    << link.path << " leads to " << resolved;
            }
        }
    }
}

// A link on disk that the archive does not know can still turn a harmless-looking target into
// a way out; the links already in the folder are followed with the archive's, so such an archive
// is refused before anything is written. A hard link is never made to a link on disk.
TEST_F(SafeArchiveTest, ALinkLeadingOutsideThroughALinkOnDiskIsRefused) {
    const fs::path outside = root.path() / "outside";
    fs::create_directories(outside / "deeper");
    const Member script{"steamcmd.sh", "#!/bin/sh\n", "", 0755};
    const Member fine{"fine", "", "steamcmd.sh"};
    const std::string leaves = "Attempted path traversal in tar archive: link x";
    const struct {
        const char* what;
        std::string onDisk; // the target of the link "old" already in the folder
        std::vector<Member> members;
        std::string message;
        bool writesFirst; // whether the members before the refused one are written
    } cases[] = {
        {"a climb through a relative link",
         "../outside/deeper",
         {script, {"x", "", "old/.."}, fine},
         leaves,
         false},
        {"a path through an absolute link",
         outside.string(),
         {script, {"x", "", "old/y"}, fine},
         leaves,
         false},
        {"a member after the link written through the link",
         "../outside/deeper",
         {script, fine, {"x", "", "old/.."}, {"old/file", "written through the link"}},
         leaves,
         false},
        {"a hard link to the link",
         "../outside/deeper",
         {script, fine, {"x", "", "", 0644, "old"}},
         "Refusing hard link x -> old: it names a symbolic link",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::create_directories(folder());
        fs::create_directory_symlink(c.onDisk, folder() / "old");
        try {
            check_and_unpack_tar(test::packArchive(c.members, Packing::tarGz), folder().string());
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "x")));
        EXPECT_EQ(fs::is_symlink(folder() / "fine"), c.writesFirst);
        EXPECT_FALSE(fs::exists(outside / "deeper/file"));
        EXPECT_TRUE(fs::is_symlink(folder() / "old"));
    }
}

// SteamCMD's archive with a link below a link an earlier one left: the unpacking fails, and
// what the link on disk leads to is no business of the clean-up.
TEST_F(SafeArchiveTest, AFailedUnpackRemovesNothingALinkOnDiskLeadsTo) {
    const fs::path keys = root.path() / "home/.ssh/authorized_keys";
    fs::create_directories(keys.parent_path());
    std::ofstream(keys) << "ssh-ed25519 AAAA user@host\n";
    for (const std::string& onDisk : {keys.parent_path().string(), std::string("../home/.ssh")}) {
        SCOPED_TRACE(onDisk);
        fs::remove_all(folder());
        fs::create_directories(folder());
        fs::create_directory_symlink(onDisk, folder() / "q");
        EXPECT_THROW(check_and_unpack_tar(test::packArchive({{"steamcmd.sh", "#!/bin/sh\n"},
                                                             {"q/authorized_keys", "", "keys"}},
                                                            Packing::tarGz),
                                          folder().string()),
                     ArchiveError);
        EXPECT_EQ(test::readFile(keys), "ssh-ed25519 AAAA user@host\n");
        EXPECT_TRUE(fs::is_symlink(folder() / "q"));
    }
}

// Every link that leads anywhere, whichever archive left it, for a look at the whole folder.
std::vector<std::string> linksLeadingOutside(const fs::path& folder) {
    std::vector<std::string> outside;
    const fs::path top = fs::canonical(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_symlink()) {
            continue;
        }
        std::error_code ec;
        const fs::path resolved = fs::weakly_canonical(entry.path(), ec);
        if (ec || !is_within_directory(resolved.string(), top.string())) {
            outside.push_back(entry.path().lexically_relative(folder).string());
        }
    }
    return outside;
}

// The links an earlier archive left are followed with the next archive's: one that re-points
// a link on another's way is refused before it writes anything. Links of the folder's own that
// lead out already (as Wine's drive links do) are not the archive's doing and stay.
TEST_F(SafeArchiveTest, TheNextArchiveCannotMakeALinkOnDiskLeadOutside) {
    const std::vector<Member> first = {
        {"a/b/c/d/file", "x"}, {"B", "", "a/b/c/d"}, {"A", "", "B/../../../.."}};
    check_and_unpack_tar(test::packArchive(first, Packing::tarGz), folder().string());
    ASSERT_EQ(linksLeadingOutside(folder()), std::vector<std::string>{});
    const struct {
        const char* what;
        std::vector<Member> members;
    } cases[] = {
        {"a link re-pointed", {{"B", "", "."}}},
        {"a link put in a folder's place", {{"a/b/c", "", "."}}},
        {"a file put in a link's place", {{"B", "file"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            check_and_unpack_tar(test::packArchive(c.members, Packing::tarGz), folder().string());
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Attempted path traversal in tar archive: link A -> B/../../../..");
        }
        EXPECT_EQ(linksLeadingOutside(folder()), std::vector<std::string>{});
        EXPECT_EQ(fs::read_symlink(folder() / "B"), "a/b/c/d");
    }
    fs::create_directories(folder() / "pfx/dosdevices");
    fs::create_directory_symlink("/", folder() / "pfx/dosdevices/z:");
    EXPECT_NO_THROW(check_and_unpack_tar(
        test::packArchive({{"steamcmd.sh", "#!/bin/sh\n"}, {"B", "", "a/b/c/d/e/f"}},
                          Packing::tarGz),
        folder().string()));
    EXPECT_EQ(fs::read_symlink(folder() / "pfx/dosdevices/z:"), "/");
    try {
        check_and_unpack_tar(
            test::packArchive({{"etc", "", "pfx/dosdevices/z:/etc"}}, Packing::tarGz),
            folder().string());
        ADD_FAILURE() << "unpacked";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Attempted path traversal in tar archive: link etc -> pfx/dosdevices/z:/etc");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "etc")));
}

// The folder may change between the check and the writing (another program makes a link in it,
// here as the first member is chosen): what was written is walked again on disk, and a written
// link that now leads outside goes, after the writing as after a failure on its way.
TEST_F(SafeArchiveTest, AWrittenLinkThatAChangeOnDiskLeadsOutsideIsRemoved) {
    fs::create_directories(root.path() / "outside");
    const struct {
        const char* what;
        std::vector<Member> members;
        std::string error;
    } cases[] = {
        {"after the writing",
         {{"A", "", "B/.."}},
         "Attempted path traversal in tar archive: link A -> B/.."},
        {"after a failure on its way", {{"A", "", "B/.."}, {"linux32/steamcmd", "ELF"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::create_directories(folder());
        // Writing fails below a link on disk.
        fs::create_directory_symlink(root.path() / "outside", folder() / "linux32");
        bool changed = false;
        const SafeArchive::MemberFilter select = [&](std::string_view) {
            if (!std::exchange(changed, true)) {
                fs::create_directory_symlink(".", folder() / "B");
            }
            return true;
        };
        try {
            SafeArchive(test::packArchive(c.members, Packing::tarGz))
                .unpackInto(folder().string(), select);
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError& error) {
            if (!c.error.empty()) {
                EXPECT_EQ(std::string(error.what()), c.error);
            }
        }
        EXPECT_TRUE(changed);
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "A")));
        EXPECT_FALSE(fs::exists(root.path() / "outside/steamcmd"));
    }
}

// A chain of folders "d" `levels` deep below `top`, made and removed through descriptors: its
// deepest paths are longer than a path the system takes.
class DeepFolders {
public:
    DeepFolders(const fs::path& top, int levels) : top_(top) {
        int parent = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < levels && parent >= 0; ++level) {
            EXPECT_EQ(::mkdirat(parent, "d", 0755), 0) << level;
            const int child = ::openat(parent, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(parent);
            parent = child;
        }
        EXPECT_GE(parent, 0);
        ::close(parent);
    }
    // Each round lifts the chain one level, so no path is ever longer than "d/d".
    ~DeepFolders() {
        const int top = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (;;) {
            const int first = ::openat(top, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (first < 0) {
                break;
            }
            const bool deeper = ::renameat(first, "d", top, "next") == 0;
            ::close(first);
            ::unlinkat(top, "d", AT_REMOVEDIR);
            if (!deeper || ::renameat(top, "next", top, "d") != 0) {
                break;
            }
        }
        ::close(top);
    }
    DeepFolders(const DeepFolders&) = delete;
    DeepFolders& operator=(const DeepFolders&) = delete;

private:
    fs::path top_;
};

// The links on disk are read a folder at a time, each holding a descriptor, down to half the
// longest path (a folder of one byte and its slash each): a folder that deep is unpacked into,
// one deeper is refused with what to do.
TEST_F(SafeArchiveTest, TheLinksOnDiskAreReadDownToHalfTheLongestPath) {
    for (const int levels : {PATH_MAX / 2, PATH_MAX / 2 + 1}) {
        SCOPED_TRACE(levels);
        const DeepFolders deep(folder(), levels);
        const std::string archive = test::packArchive({{"steamcmd.sh", "#!/bin/sh\n"}});
        if (levels <= PATH_MAX / 2) {
            EXPECT_NO_THROW(check_and_unpack_tar(archive, folder().string()));
            continue;
        }
        try {
            check_and_unpack_tar(archive, folder().string());
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("Cannot check the links in "))
                << error.what();
            EXPECT_TRUE(std::string(error.what()).ends_with("; remove that folder and try again"))
                << error.what();
        }
    }
}

// A file where the release's top folder goes cannot have its links read: the archive is refused
// with the cause and what to do, and nothing is written.
TEST_F(SafeArchiveTest, AFileInThePlaceOfTheTopFolderIsRefusedWithTheCause) {
    std::ofstream(folder() / "haulnet-cli-1.3.0") << "not a folder";
    try {
        SafeArchive(test::packArchive({{"haulnet-cli-1.3.0/haulnet-cli", "ELF"}}, Packing::tarGz))
            .unpackInto(folder().string(), {}, "haulnet-cli-1.3.0");
        ADD_FAILURE() << "unpacked";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot check the links in " + (folder() / "haulnet-cli-1.3.0").string() +
                      ": Not a directory; remove that folder and try again");
    }
    EXPECT_EQ(test::readFile(folder() / "haulnet-cli-1.3.0"), "not a folder");
}

TEST_F(SafeArchiveTest, UnpacksFilesFoldersAndLinksWithoutSetIdBits) {
    const std::vector<Member> members = {
        {"./", "", "", 0700, "", AE_IFDIR}, // as "tar -C folder ." writes it
        {"linux32", "", "", 0755, "", AE_IFDIR},
        {"linux32/steamcmd", "ELF", "", 04755},
        {"steamcmd.sh", "#!/bin/sh\n", "", 02755},
        {"linux32/crashhandler.so", "so", "", 01644},
        {"linux32/libstdc++.so.6", "", "libstdc++.so.6.0.30"},
        {"linux32/libstdc++.so.6.0.30", "lib"},
        {"same.sh", "", "", 0644, "steamcmd.sh"},
    };
    for (const Packing packing : {Packing::tarGz, Packing::tarXz, Packing::tar}) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        check_and_unpack_tar(test::packArchive(members, packing), folder().string());
        EXPECT_EQ(treeOf(folder()),
                  (std::vector<std::string>{"linux32", "linux32/crashhandler.so",
                                            "linux32/libstdc++.so.6", "linux32/libstdc++.so.6.0.30",
                                            "linux32/steamcmd", "same.sh", "steamcmd.sh"}));
        EXPECT_EQ(test::readFile(folder() / "linux32/libstdc++.so.6"), "lib");
        EXPECT_EQ(test::readFile(folder() / "same.sh"), "#!/bin/sh\n");
        for (const char* name : {"linux32/steamcmd", "steamcmd.sh", "linux32/crashhandler.so"}) {
            struct stat info {};
            ASSERT_EQ(::stat((folder() / name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07000, 0u) << name;
        }
        EXPECT_EQ(::access((folder() / "steamcmd.sh").c_str(), X_OK), 0);
        EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::group_exec, fs::perms::group_exec)
            << "the folder keeps its own mode";
    }
}

// The folders an archive lists and those made on the way to a member are at most 0755, so no
// one else can put a program into them, whatever umask the tool was started with.
TEST_F(SafeArchiveTest, NoFolderIsWritableByOthersWhateverTheUmask) {
    const Umask open(0);
    const std::vector<Member> members = {{"listed", "", "", 0777, "", AE_IFDIR},
                                         {"listed/file", "x"},
                                         {"linux32/lib/libsteam.so", "so", "", 0755}};
    check_and_unpack_tar(test::packArchive(members, Packing::tarGz), folder().string());
    for (const char* name : {"listed", "linux32", "linux32/lib"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((folder() / name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << name;
        EXPECT_EQ(info.st_mode & 0022, 0u) << name << " is " << std::oct << (info.st_mode & 0777);
    }
}

// The umask is narrowed only while the members are written, on every road out.
TEST_F(SafeArchiveTest, TheUmaskIsGivenBackAfterTheUnpacking) {
    const Umask given(0);
    check_and_unpack_tar(test::packArchive({{"a", "1"}}, Packing::tarGz), folder().string());
    // Writing fails below a link on disk.
    fs::create_directories(root.path() / "outside");
    fs::create_directory_symlink(root.path() / "outside", folder() / "linux32");
    EXPECT_THROW(
        check_and_unpack_tar(test::packArchive({{"linux32/steamcmd", "ELF"}}, Packing::tarGz),
                             folder().string()),
        ArchiveError);
    const mode_t now = ::umask(0);
    EXPECT_EQ(now, mode_t{0});
}

TEST_F(SafeArchiveTest, TheMemberBoundAllowsExactlyItsCount) {
    const std::string bytes = test::packArchive({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    EXPECT_NO_THROW(SafeArchive(bytes, 1u << 20, 3).unpackInto(folder().string()));
    fs::remove_all(folder());
    fs::create_directories(folder());
    try {
        SafeArchive(bytes, 1u << 20, 2).unpackInto(folder().string());
        ADD_FAILURE() << "unpacked";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(std::string(error.what()), "The archive holds more than 2 members");
    }
    EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(SafeArchiveTest, NothingIsWrittenThroughALinkAlreadyOnDisk) {
    const fs::path outside = root.path() / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, folder() / "linux32");
    EXPECT_THROW(
        check_and_unpack_tar(test::packArchive({{"linux32/steamcmd", "ELF"}}, Packing::tarGz),
                             folder().string()),
        ArchiveError);
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(SafeArchiveTest, ZipWritesOnlyTheSelectedMember) {
    const SafeArchive archive(test::packArchive(
        {{"steamcmd.exe", "MZ steamcmd"}, {"readme.txt", "hello"}}, Packing::zip));
    EXPECT_EQ(archive.unpackInto(folder().string(),
                                 [](std::string_view name) { return name == "steamcmd.exe"; }),
              1u);
    EXPECT_EQ(treeOf(folder()), (std::vector<std::string>{"steamcmd.exe"}));
    EXPECT_EQ(test::readFile(folder() / "steamcmd.exe"), "MZ steamcmd");
}

// The bytes of a file a real archiver made in `folder` by `command`.
std::string madeBy(const fs::path& folder, const std::string& command, const std::string& file) {
    const std::string line = "cd '" + folder.string() + "' && " + command;
    EXPECT_EQ(std::system(line.c_str()), 0) << command;
    return test::readFile(folder / file);
}

// Python's zipfile and bsdtar flag every name beyond ASCII as UTF-8; the tool runs in the "C"
// locale, and such names are read as written whatever the locale.
TEST_F(SafeArchiveTest, NamesBeyondAsciiAreReadAsTheArchiverWroteThem) {
    const fs::path work = root.path() / "work";
    fs::create_directories(work / "tree/Fájlok");
    std::ofstream(work / "tree/steamcmd.exe") << "MZ";
    std::ofstream(work / "tree/Fájlok/Liesmich ü.txt") << "hallo";
    const std::string python =
        "python3 -c \"import zipfile; z = zipfile.ZipFile('p.zip', 'w'); "
        "z.write('tree/steamcmd.exe', 'steamcmd.exe'); "
        "z.write('tree/Fájlok/Liesmich ü.txt', 'Fájlok/Liesmich ü.txt'); z.close()\"";
    const struct {
        const char* what;
        std::string bytes;
    } archives[] = {
        {"python3 zipfile", madeBy(work, python, "p.zip")},
        {"bsdtar zip",
         madeBy(work, "bsdtar --format zip -cf b.zip -C tree steamcmd.exe Fájlok", "b.zip")},
        {"bsdtar pax",
         madeBy(work, "bsdtar --format pax -czf b.tgz -C tree steamcmd.exe Fájlok", "b.tgz")},
    };
    const std::string given = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.what);
        fs::remove_all(folder());
        fs::create_directories(folder());
        try {
            check_and_unpack_tar(archive.bytes, folder().string());
        } catch (const ArchiveError& error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_EQ(test::readFile(folder() / "Fájlok/Liesmich ü.txt"), "hallo");
        EXPECT_EQ(test::readFile(folder() / "steamcmd.exe"), "MZ");
        // The Wine road writes steamcmd.exe alone.
        fs::remove(folder() / "steamcmd.exe");
        EXPECT_EQ(SafeArchive(archive.bytes)
                      .unpackInto(folder().string(),
                                  [](std::string_view name) { return name == "steamcmd.exe"; }),
                  1u);
    }
    std::setlocale(LC_ALL, given.c_str());
}

// Zeros after the last member, as a server or tape tool pads a file, are what gzip, GNU tar and
// bsdtar skip; anything else after it is still damage.
TEST_F(SafeArchiveTest, ZerosAfterTheLastGzipMemberAreSkipped) {
    const fs::path work = root.path() / "work";
    fs::create_directories(work / "tree/linux32");
    std::ofstream(work / "tree/steamcmd.sh") << "#!/bin/sh\n";
    std::ofstream(work / "tree/linux32/steamcmd") << "ELF";
    const std::string tarGz = madeBy(work, "tar -czf t.tgz -C tree steamcmd.sh linux32", "t.tgz");
    const std::string twoMembers =
        madeBy(work,
               "tar -cf t.tar -C tree steamcmd.sh linux32 && head -c 3000 t.tar | gzip > two.gz "
               "&& tail -c +3001 t.tar | gzip >> two.gz",
               "two.gz");
    const struct {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"a block of zeros", tarGz + std::string(10240 - tarGz.size() % 10240, '\0'), true},
        {"one zero", tarGz + std::string(1, '\0'), true},
        {"zeros after two gzip members", twoMembers + std::string(512, '\0'), true},
        {"zeros and then a byte", tarGz + std::string(511, '\0') + "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::create_directories(folder());
        try {
            check_and_unpack_tar(c.bytes, folder().string());
            EXPECT_TRUE(c.accepted) << "unpacked";
        } catch (const ArchiveError& error) {
            EXPECT_FALSE(c.accepted) << error.what();
            continue;
        }
        EXPECT_EQ(test::readFile(folder() / "steamcmd.sh"), "#!/bin/sh\n");
        EXPECT_EQ(test::readFile(folder() / "linux32/steamcmd"), "ELF");
    }
}

TEST_F(SafeArchiveTest, AnArchiveOfNoMembersIsRefused) {
    for (const Packing packing : {Packing::tar, Packing::zip}) {
        try {
            check_and_unpack_tar(test::packArchive({}, packing), folder().string());
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(std::string(error.what()), "The archive holds no files");
        }
    }
}

TEST_F(SafeArchiveTest, DamagedOrOversizedArchivesAreErrors) {
    EXPECT_THROW(SafeArchive("this is no archive at all").check(folder().string()), ArchiveError);
    std::string truncated = test::packArchive({{"a", std::string(100000, 'a')}}, Packing::tarGz);
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(check_and_unpack_tar(truncated, folder().string()), ArchiveError);
    const std::string big = test::packArchive({{"a", std::string(100000, 'a')}}, Packing::tarGz);
    try {
        SafeArchive archive(big, 50000);
        ADD_FAILURE() << "inflated beyond the bound";
    } catch (const ArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find("unpacks to more than"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(folder()));
}

// A zip's members are inflated one by one as they are read, so their data is counted against
// the same bound a tar is inflated within, before anything is written.
TEST_F(SafeArchiveTest, AZipsMembersAreBoundAsATarIs) {
    const std::string half(512u << 10, 'a');
    for (const Packing packing : {Packing::zip, Packing::tarGz}) {
        SCOPED_TRACE(static_cast<int>(packing));
        const std::string within = test::packArchive(
            {{"a", half}, {"b", half.substr(0, half.size() - (32u << 10))}}, packing);
        fs::remove_all(folder());
        fs::create_directories(folder());
        EXPECT_NO_THROW(SafeArchive(within, 1u << 20).unpackInto(folder().string()));
        fs::remove_all(folder());
        fs::create_directories(folder());
        try {
            const std::string beyond =
                test::packArchive({{"steamcmd.exe", half}, {"b", half}, {"c", "x"}}, packing);
            SafeArchive(beyond, 1u << 20).unpackInto(folder().string(), [](std::string_view name) {
                return name == "steamcmd.exe";
            });
            ADD_FAILURE() << "unpacked";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(std::string(error.what()), "The archive unpacks to more than 1 MiB");
        }
        EXPECT_TRUE(fs::is_empty(folder()));
    }
}

// The bound holds for the whole inflated archive, not for each piece the decompressor hands out
// (an xz stream comes out in blocks of some 64 KiB).
TEST_F(SafeArchiveTest, TheBoundCountsEveryBlockOfAnInflatedArchive) {
    const std::string content(2u << 20, 'a');
    for (const Packing packing : {Packing::tarXz, Packing::tarGz}) {
        SCOPED_TRACE(static_cast<int>(packing));
        const std::string bytes = test::packArchive({{"a", content}}, packing);
        EXPECT_NO_THROW(SafeArchive(bytes, 4u << 20));
        try {
            SafeArchive archive(bytes, 1u << 20);
            ADD_FAILURE() << "inflated beyond the bound";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(std::string(error.what()), "The archive unpacks to more than 1 MiB");
        }
    }
}

} // namespace
} // namespace hn::cli
