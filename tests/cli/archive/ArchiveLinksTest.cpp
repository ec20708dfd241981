#include "archive/ArchiveLinks.h"

#include "archive/SafeArchive.h"
#include "cli/CliTestSupport.h"
#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// What the clean-up does after an unpacking, with the folder as the test leaves it.
class ArchiveLinksTest : public ::testing::Test {
protected:
    fs::path folder() const { return root.path() / "steamcmd"; }
    void SetUp() override {
        fs::create_directories(folder());
        fs::create_directories(outside);
        std::ofstream(outside / "authorized_keys") << "ssh-ed25519 AAAA user@host\n";
    }

    testkit::TemporaryDirectory root{"hn-links"};
    fs::path outside = root.path() / "home/.ssh";
};

// A link below a link on disk: the folder on its way is opened without following it, so the
// removal never reaches what that link leads to.
TEST_F(ArchiveLinksTest, TheCleanUpNeverRemovesThroughALinkOnDisk) {
    for (const std::string& onDisk : {outside.string(), std::string("../home/.ssh")}) {
        SCOPED_TRACE(onDisk);
        fs::remove_all(folder());
        fs::create_directories(folder());
        fs::create_directory_symlink(onDisk, folder() / "q");
        ArchiveLinks written("tar archive");
        written.addSymbolic({"q/authorized_keys", "keys", "q/authorized_keys"});
        written.addHard({"q/authorized_keys", "steamcmd.sh", "q/authorized_keys"});
        EXPECT_THROW(written.confirmOnDisk(folder(), {}, {}), ArchiveError);
        written.removeLeadingOutside(folder(), {}, {});
        EXPECT_EQ(test::readFile(outside / "authorized_keys"), "ssh-ed25519 AAAA user@host\n");
        EXPECT_TRUE(fs::is_symlink(folder() / "q"));
    }
}

// What the unpacking wrote and what now leads outside goes, on both roads; the rest stays.
TEST_F(ArchiveLinksTest, AWrittenLinkThatLeadsOutsideIsRemoved) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "after a failure" : "after the writing");
        fs::remove_all(folder());
        fs::create_directories(folder() / "d");
        fs::create_directory_symlink("../home/.ssh", folder() / "old");
        fs::create_symlink("old/..", folder() / "x");
        fs::create_symlink("../old/authorized_keys", folder() / "d/y");
        fs::create_symlink("d", folder() / "fine");
        ArchiveLinks written("tar archive");
        written.addSymbolic({"x", "old/..", "x"});
        written.addSymbolic({"d/y", "../old/authorized_keys", "./d/y"});
        written.addSymbolic({"fine", "d", "fine"});
        if (failed) {
            written.removeLeadingOutside(folder(), {}, {"old"});
        } else {
            try {
                written.confirmOnDisk(folder(), {}, {"old"});
                ADD_FAILURE() << "confirmed";
            } catch (const ArchiveError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "Attempted path traversal in tar archive: link x -> old/..");
            }
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "x")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "d/y")));
        EXPECT_TRUE(fs::is_symlink(folder() / "fine"));
        EXPECT_TRUE(fs::is_symlink(folder() / "old"));
        EXPECT_EQ(test::readFile(outside / "authorized_keys"), "ssh-ed25519 AAAA user@host\n");
    }
}

// A link of the folder's own that led outside before is not the unpacking's doing; one that
// leads outside only now is told, though it is not removed: the unpacking did not write it.
TEST_F(ArchiveLinksTest, ALinkOfTheFoldersOwnIsToldNeverRemoved) {
    fs::create_directory_symlink("/", folder() / "z:");
    const ArchiveLinks written("tar archive");
    EXPECT_NO_THROW(written.confirmOnDisk(folder(), {}, {"z:"}));
    try {
        written.confirmOnDisk(folder(), {}, {});
        ADD_FAILURE() << "confirmed";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Attempted path traversal in tar archive: link z: -> /");
    }
    EXPECT_TRUE(fs::is_symlink(folder() / "z:"));
}

// A hard-linked name is a file, but the folders on its way are walked again on disk too: one
// that leads outside is told, and the name, written through no folder of the user's, stays.
TEST_F(ArchiveLinksTest, AHardLinkedNameIsWalkedAgainOnDisk) {
    fs::create_directory_symlink("../home/.ssh", folder() / "old");
    ArchiveLinks written("tar archive");
    written.addHard({"old/authorized_keys", "steamcmd.sh", "old/authorized_keys"});
    try {
        written.confirmOnDisk(folder(), {}, {"old"});
        ADD_FAILURE() << "confirmed";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Attempted path traversal in tar archive: link old/authorized_keys -> "
                  "steamcmd.sh");
    }
    EXPECT_EQ(test::readFile(outside / "authorized_keys"), "ssh-ed25519 AAAA user@host\n");
}

// A release's links must stay inside its top folder: one written beside it is outside, whatever
// it leads to.
TEST_F(ArchiveLinksTest, AWrittenLinkBesideTheTopFolderIsOutside) {
    fs::create_directories(folder() / "haulnet-cli-1.3.0");
    fs::create_symlink("haulnet-cli-1.3.0", folder() / "beside");
    ArchiveLinks written("tar archive");
    written.addSymbolic({"beside", "haulnet-cli-1.3.0", "beside"});
    EXPECT_THROW(written.confirmOnDisk(folder(), "haulnet-cli-1.3.0", {}), ArchiveError);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "beside")));
}

// A link on disk that a member takes the place of is gone once the archive is written, so
// where its old target would lead through the archive's links says nothing: the archive is
// unpacked.
TEST_F(ArchiveLinksTest, ALinkOnDiskThatAMemberReplacesIsNotWalked) {
    const ArchiveLinks::OnDisk onDisk = {{"a", "b/../x"}};
    const struct {
        const char* what;
        bool asLink;
    } cases[] = {{"a file in its place", false}, {"a link in its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveLinks links("tar archive");
        // Through this link, the old "b/../x" would climb above the folder.
        links.addSymbolic({"b", ".", "b"});
        if (c.asLink)
            links.addSymbolic({"a", "x", "a"});
        else
            links.addOther("a");
        EXPECT_EQ(links.check({}, onDisk), ArchiveLinks::Paths{});
    }
}

// A chain of links on disk one longer than the system follows leads nowhere already, so it is
// not the archive's doing: it is told as leading outside before, and the archive is unpacked.
// The link itself is the first of the chain, as the system counts it.
TEST_F(ArchiveLinksTest, AChainOnDiskLongerThanTheSystemFollowsLeadsOutsideBefore) {
    for (const int length : {LinkWalk::maxLinks, LinkWalk::maxLinks + 1}) {
        SCOPED_TRACE(length);
        ArchiveLinks::OnDisk onDisk;
        for (int i = 0; i < length; ++i)
            onDisk["l" + std::to_string(i)] =
                i + 1 < length ? "l" + std::to_string(i + 1) : std::string("end");
        ArchiveLinks links("tar archive");
        links.addOther("end");
        EXPECT_EQ(links.check({}, onDisk),
                  length > LinkWalk::maxLinks ? ArchiveLinks::Paths{"l0"} : ArchiveLinks::Paths{});
    }
}

} // namespace
} // namespace hn::cli
