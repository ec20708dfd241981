/*
 * Checks the version text that get_version_string makes from the RELEASE file in the parent of the
 * script folder. Each test writes that file into a temporary tool folder and passes a Dir pointing
 * into it. When the tool folder is a git checkout, the short commit hash follows in brackets; the
 * tests make such a checkout with the real git.
 */
#include "flow/VersionString.h"

#include "kit/TemporaryDirectory.h"
#include "process/Process.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// An installed tool: RELEASE beside the data folder, optionally inside a git checkout.
class VersionStringTest : public ::testing::Test {
protected:
    // Sets scriptdir and nothing else. The folder it names is not created; RELEASE and .git lie in
    // its parent.
    Dir dir() const {
        Dir dir;
        dir.scriptdir = (tool.path() / "haulnet_cli").string();
        return dir;
    }

    // The checkout's short commit hash; empty when git is not there to make one.
    std::string commitCheckout() const {
        const std::string folder = tool.path().string();
        // The order matters: a commit needs a repository and a staged file. The name and address
        // are passed with -c because git refuses to commit without an identity, and the machine
        // may have none configured.
        const std::vector<std::vector<std::string>> steps = {
            {"git", "-C", folder, "init", "--quiet"},
            {"git", "-C", folder, "add", "RELEASE"},
            {"git", "-C", folder, "-c", "user.name=Test", "-c", "user.email=test@example.invalid",
             "commit", "--quiet", "-m", "release"},
        };
        try {
            for (const auto& command : steps) {
                if (runProcess({command, std::nullopt, ChildOutput::discard, ChildErrors::inherit})
                        .status != 0) {
                    return {};
                }
            }
            const auto hash = runProcess({{"git", "-C", folder, "rev-parse", "--short", "HEAD"},
                                          std::nullopt,
                                          ChildOutput::pipe,
                                          ChildErrors::inherit});
            // Cuts the line end from git's answer, so the hash can be compared inside the
            // brackets.
            return hash.status == 0 ? hash.output.substr(0, hash.output.find('\n')) : "";
        } catch (const ProcessStartError&) {
            // git could not be started at all; the empty result makes the caller skip its test.
            return {};
        }
    }

    testkit::TemporaryDirectory tool{"hn-cli-version"};
};

TEST_F(VersionStringTest, IsTheReleaseLineOrUnknownOutsideACheckout) {
    EXPECT_EQ(get_version_string(dir()), "unknown") << "no RELEASE file";
    // The spaces after the number and the whole second line must be dropped.
    tool.writeFile("RELEASE", "1.2.3  \nsecond line\n");
    EXPECT_EQ(get_version_string(dir()), "1.2.3");
}

// A first line up to 4 KiB is the release name; a longer one is no name at all.
TEST_F(VersionStringTest, ALongerFirstLineThanAnyReleaseNameIsUnknown) {
    // Five characters of "1.2.3" and 4091 of filler make exactly 4096 bytes, which is still
    // accepted. One more byte gives "unknown", not a shortened name.
    const std::string longest = "1.2.3" + std::string(4096 - 5, 'x');
    tool.writeFile("RELEASE", longest + "\n");
    EXPECT_EQ(get_version_string(dir()), longest);
    tool.writeFile("RELEASE", longest + "x\n");
    EXPECT_EQ(get_version_string(dir()), "unknown");
}

TEST_F(VersionStringTest, NamesTheCommitOfTheToolsOwnCheckout) {
    tool.writeFile("RELEASE", "1.2.3\n");
    const std::string hash = commitCheckout();
    if (hash.empty()) {
        GTEST_SKIP() << "git is not available to make a checkout";
    }
    EXPECT_EQ(get_version_string(dir()), "1.2.3 (" + hash + ")");
}

// A failing git costs the hash but not the version: the release name is returned without brackets.
TEST_F(VersionStringTest, LeavesTheHashOutWhenGitCannotReadTheCheckout) {
    tool.writeFile("RELEASE", "1.2.3\n");
    fs::create_directories(tool.path() / ".git"); // not a repository: git fails
    EXPECT_EQ(get_version_string(dir()), "1.2.3");
}

} // namespace
} // namespace hn::cli
