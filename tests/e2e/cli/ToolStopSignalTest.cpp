// haulnet-cli ended by a stop signal (Ctrl+C, the launcher's Stop, the launcher going away) in
// the middle of a download or of a self-update takes its temporaries with it, and the next run
// sweeps away what a killed run left: only the tool's own names, only regular files and folders
// of this user, never through a link, never what a live run still holds.
#include "e2e/support/RunningTool.h"
#include "e2e/support/ToolFolder.h"
#include "kit/BuildPaths.h"
#include "kit/Ed25519KeyPair.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace hn {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder, const std::string& part) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(part) != std::string::npos)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Polls until `done`; the bound only keeps a broken run from hanging the test.
template <typename Done> bool pollUntil(Done&& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

const char* signalName(int number) {
    return number == SIGTERM ? "SIGTERM" : number == SIGHUP ? "SIGHUP" : "SIGINT";
}

class ToolStopSignalTest : public ::testing::Test {
protected:
    ToolStopSignalTest() {
        test::tool::builtTool();
        environment = home.fullEnvironment();
        environment["LD_LIBRARY_PATH"] = testkit::BuildPaths::sdl2StandInDir();
        environment["HN_TEST_HTTPS_PORT"] = std::to_string(server.port());
        environment["HN_TEST_CA_FILE"] = server.caCertificatePath();
    }

    testkit::TemporaryHome home;
    testkit::HttpsServer server;
    std::map<std::string, std::string> environment;
};

TEST_F(ToolStopSignalTest, ADownloadEndedByAStopSignalLeavesNoPartialFile) {
    const fs::path game = home.root() / "game";
    test::tool::writeFile(game / "bin/win_x64/eurotrucks2.exe", "MZ");
    const fs::path mods = home.root() / "mods";
    fs::create_directories(mods);
    // An answer that stops half-way and never ends: the tool is still downloading when the
    // signal comes.
    testkit::Response stalled = testkit::Response::text(std::string(400000, 'm'));
    stalled.stallAfterBytes = 100000;
    server.serve("/files/haulnet.scs", stalled);
    server.serveFile(
        "/files.json",
        R"({"Files":[{"Md5":"0123456789abcdef0123456789abcdef","FilePath":"/haulnet.scs"}]})");
    const std::vector<std::string> command = {testkit::BuildPaths::cliTestHostsDir() +
                                                  "/haulnet-cli",
                                              "-w",
                                              "-vv",
                                              "--prefixdir",
                                              (home.root() / "bottle").string(),
                                              "--gamedir",
                                              game.string(),
                                              "--moddir",
                                              mods.string(),
                                              "start",
                                              "zelvor"};

    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalName(number));
        test::RunningTool tool(command, environment);
        ASSERT_TRUE(tool.started());
        // The answer stalls half-way for far longer than this takes.
        ASSERT_TRUE(tool.readUntil("Downloading file ")) << tool.finish().output;
        ASSERT_TRUE(pollUntil([&] { return namesIn(mods, ".haulnet.scs.download-").size() == 1; }))
            << tool.finish().output;
        tool.signal(number);
        const auto finished = tool.finish();
        EXPECT_EQ(finished.signal, number) << finished.output;
        EXPECT_EQ(namesIn(mods, ".download-"), std::vector<std::string>{}) << finished.output;
    }
}

// What a killed run left (SIGKILL leaves everything) is swept at the next download into that
// folder; the same names as links, folders, or a file another run still writes, stay.
TEST_F(ToolStopSignalTest, TheNextDownloadSweepsOnlyTheToolsOwnLeftovers) {
    const fs::path game = home.root() / "game";
    test::tool::writeFile(game / "bin/win_x64/eurotrucks2.exe", "MZ");
    const fs::path mods = home.root() / "mods";
    const fs::path outside = home.root() / "user-file.txt";
    test::tool::writeFile(outside, "the user's own file\n");
    test::tool::writeFile(mods / ".haulnet.scs.download-Ab12Cd", "left by a killed run");
    test::tool::writeFile(mods / "maps/.europe.scs.download-Zz09Yy", "left in another folder");
    fs::create_symlink(outside, mods / ".link.scs.download-Qw12Er");
    fs::create_directories(mods / ".folder.scs.download-As34Df");
    test::tool::writeFile(mods / "notes.download-Gh56Jk", "no leading dot: not ours");
    test::tool::writeFile(mods / ".haulnet.scs.download-toolong1", "no mkstemp name");
    test::tool::writeFile(mods / ".held.scs.download-Lk98Mn", "another run is writing this");
    const int held = ::open((mods / ".held.scs.download-Lk98Mn").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    const std::string body = "the multiplayer mod\n";
    server.serveFile("/files/haulnet.scs", body);
    server.serveFile(
        "/files.json",
        R"({"Files":[{"Md5":"90f514bf7439475e0f1ba75e9462145c","FilePath":"/haulnet.scs"}]})");
    const auto finished = test::RunningTool::run(
        {testkit::BuildPaths::cliTestHostsDir() + "/haulnet-cli", "-w", "-vv", "--prefixdir",
         (home.root() / "bottle").string(), "--gamedir", game.string(), "--moddir", mods.string(),
         "start", "zelvor"},
        environment);
    ::close(held);

    EXPECT_EQ(test::tool::readFile(mods / "haulnet.scs"), body) << finished.output;
    EXPECT_EQ(
        namesIn(mods, "download-"),
        (std::vector<std::string>{".folder.scs.download-As34Df", ".haulnet.scs.download-toolong1",
                                  ".held.scs.download-Lk98Mn", ".link.scs.download-Qw12Er",
                                  "notes.download-Gh56Jk"}));
    EXPECT_EQ(test::tool::readFile(outside), "the user's own file\n");
    // Only folders a download went into are swept.
    EXPECT_TRUE(fs::exists(mods / "maps/.europe.scs.download-Zz09Yy"));
}

// A self-update that a stop signal meets while it moves the release in: the signal ends the
// tool once its unpack folder is gone.
class ToolSelfUpdateStopTest : public ToolStopSignalTest {
protected:
    ToolSelfUpdateStopTest() {
        test::tool::installCopy(cli, "1.2.3");
        environment["HN_TEST_RELEASE_PUBLIC_KEY"] = key.publicKeyBase64();
    }

    // Offers release 1.3.0 with `files` data files, packed with the system's tar.
    void publish(int files) {
        const fs::path staging = home.root() / "staging";
        const fs::path top = staging / "haulnet-cli-1.3.0";
        test::tool::writeFile(top / "_internal/RELEASE", "1.3.0\n");
        for (int i = 0; i < files; ++i)
            test::tool::writeFile(
                top / "_internal/haulnet_cli/data" / ("file-" + std::to_string(i)), "new");
        const fs::path archive = home.root() / "release.tar.xz";
        ASSERT_TRUE(test::tool::serveRelease(server, key, "1.3.0", staging, archive));
    }

    std::vector<std::string> command() const {
        return {(cli / "haulnet-cli").string(), "-v", "--self-update"};
    }

    const testkit::Ed25519KeyPair key = testkit::Ed25519KeyPair::generate();
    const fs::path cli = home.root() / "CLI";
};

TEST_F(ToolSelfUpdateStopTest, AStopSignalDuringTheMovesLeavesNoUnpackFolder) {
    publish(300);
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalName(number));
        test::tool::writeFile(cli / "_internal/RELEASE", "1.2.3\n");
        test::RunningTool tool(command(), environment);
        ASSERT_TRUE(tool.started());
        // The tool waits in its next line once the small pipe is full, in the middle of its
        // moves, with its unpack folder there.
        tool.shrinkOutputPipe();
        ASSERT_TRUE(tool.readUntil("Copying ")) << tool.finish().output;
        ASSERT_EQ(namesIn(cli / "_internal", ".haulnet-cli-update-").size(), 1u);
        tool.signal(number);
        const auto finished = tool.finish();
        EXPECT_EQ(finished.signal, number) << finished.output;
        EXPECT_EQ(namesIn(cli / "_internal", ".haulnet-cli-update-"), std::vector<std::string>{});
    }
}

// A killed self-update's folder goes at the next one, without following a link inside it; a
// link or a file under such a name, or another name, stays.
TEST_F(ToolSelfUpdateStopTest, TheNextSelfUpdateSweepsOnlyItsOwnUnpackFolders) {
    publish(1);
    const fs::path userFolder = home.root() / "user-folder";
    test::tool::writeFile(userFolder / "keep.txt", "the user's own file\n");
    const fs::path internal = cli / "_internal";
    const fs::path left = internal / ".haulnet-cli-update-Ab12Cd";
    test::tool::writeFile(left / "haulnet-cli-1.3.0/_internal/haulnet_cli/proton.json",
                          "half-unpacked");
    fs::create_directory_symlink(userFolder, left / "haulnet-cli-1.3.0/linked");
    fs::create_symlink(userFolder / "keep.txt", left / "linked-file");
    fs::create_directory_symlink(userFolder, internal / ".haulnet-cli-update-Qw12Er");
    test::tool::writeFile(internal / ".haulnet-cli-update-Zx34Cv", "a file, not an unpack folder");
    fs::create_directories(internal / ".haulnet-cli-update-other-name");

    const auto finished = test::RunningTool::run(command(), environment);
    ASSERT_EQ(finished.status, 0) << finished.output;
    EXPECT_EQ(test::tool::readFile(internal / "RELEASE"), "1.3.0\n");
    EXPECT_EQ(namesIn(internal, ".haulnet-cli-update-"),
              (std::vector<std::string>{".haulnet-cli-update-Qw12Er", ".haulnet-cli-update-Zx34Cv",
                                        ".haulnet-cli-update-other-name"}));
    EXPECT_EQ(test::tool::readFile(userFolder / "keep.txt"), "the user's own file\n");
}

} // namespace
} // namespace hn
