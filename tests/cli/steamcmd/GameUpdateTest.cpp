/*
 * Checks the fetching and unpacking of SteamCMD and the early end of a game update when Wine does
 * not work. A local HTTPS server stands in for the content host, so the tests choose the archive
 * bytes and can count requests. Archives are built in memory, served, and unpacked into the
 * SteamCMD folder of the test context. Failures are read as the message of the fatal error that
 * ends the tool.
 */
#include "steamcmd/GameUpdate.h"

#include "cli/CliTestContext.h"
#include "cli/TestArchive.h"
#include "cli/TestTerminal.h"
#include "core/FatalError.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using test::Member;
using test::Packing;

class GameUpdateTest : public ::testing::Test {
protected:
    // The context needs the server's port and certificate, so server must stay declared before
    // context: members are built in the order of their declaration.
    GameUpdateTest() : context(hosts(), server.caCertificatePath()) {}

    Hosts hosts() const { return {.contentHost = "127.0.0.1:" + std::to_string(server.port())}; }
    std::string path(const char* name) const {
        return (fs::path(context.dir.steamcmddir) / name).string();
    }
    testkit::HttpsServer server;
    test::CliTestContext context;
    test::LogCapture log;
};

TEST_F(GameUpdateTest, LinuxArchiveIsFetchedOnceAndUnpackedWhole) {
    context.args.proton = true;
    server.serveFile("/client/installer/steamcmd_linux.tar.gz",
                     test::packArchive({{"steamcmd.sh", "#!/bin/sh\n", "", 0755},
                                        {"linux32/steamcmd", "ELF", "", 0755}},
                                       Packing::tarGz));
    // The second round finds steamcmd.sh in place and sends no request, which is why the count
    // below stays at 1.
    for (int round = 0; round < 2; ++round) {
        download_steamcmd(context.ctx, path("steamcmd.sh"), context.url.steamcmdlnx);
    }
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(test::readFile(path("linux32/steamcmd")), "ELF");
    // The archive gives the script mode 0755, and unpacking has to keep the execute bit.
    EXPECT_EQ(::access(path("steamcmd.sh").c_str(), X_OK), 0);
    EXPECT_TRUE(log.contains("** INFO **  SteamCMD: " + path("steamcmd.sh")));
}

TEST_F(GameUpdateTest, WindowsZipGivesOnlySteamcmdExe) {
    server.serveFile("/client/installer/steamcmd.zip",
                     test::packArchive({{"steamcmd.exe", "MZ"}, {"other.txt", "x"}}, Packing::zip));
    download_steamcmd(context.ctx, path("steamcmd.exe"), context.url.steamcmdwin);
    EXPECT_EQ(test::readFile(path("steamcmd.exe")), "MZ");
    EXPECT_FALSE(fs::exists(path("other.txt")));
}

TEST_F(GameUpdateTest, BadArchivesEndTheToolAndWriteNothing) {
    context.args.proton = true;
    const struct {
        const char* what;
        std::string body;
        const char* message;
    } cases[] = {
        {"traversal",
         test::packArchive({{"steamcmd.sh", "x"}, {"../steamcmd-evil/x", "x"}}, Packing::tarGz),
         "Failed to extract SteamCMD: Attempted path traversal in tar archive: ../steamcmd-evil/x"},
        {"no steamcmd.sh", test::packArchive({{"readme", "x"}}, Packing::tarGz),
         "Failed to extract SteamCMD: the archive holds no steamcmd.sh"},
        {"not an archive", "<html>moved</html>", "Failed to extract SteamCMD: "},
    };
    for (const auto& c : cases) {
        // Start without a SteamCMD folder, because a steamcmd.sh left there would stop the next
        // download, as the test of the Linux archive shows.
        fs::remove_all(context.dir.steamcmddir);
        server.serveFile("/client/installer/steamcmd_linux.tar.gz", c.body);
        const std::string message = test::fatalMessageOf(
            [&] { download_steamcmd(context.ctx, path("steamcmd.sh"), context.url.steamcmdlnx); });
        // The expected text has to be the start of the message. The last case relies on this,
        // since it leaves the reason after the colon open.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.what << ": " << message;
        // Seen from the SteamCMD folder, ../steamcmd-evil/x lands in a sibling folder, so that is
        // the place to look.
        EXPECT_FALSE(fs::exists(fs::path(context.dir.steamcmddir).parent_path() / "steamcmd-evil"));
        // This concerns the traversal case. Its steamcmd.sh comes before the bad member in the
        // archive, so its absence shows that nothing was unpacked before the bad path was found.
        EXPECT_FALSE(fs::exists(path("steamcmd.sh")) && std::string(c.what) == "traversal");
    }
    server.unserve("/client/installer/steamcmd_linux.tar.gz");
    EXPECT_EQ(test::fatalMessageOf([&] {
                  download_steamcmd(context.ctx, path("steamcmd.sh"), context.url.steamcmdlnx);
              }).rfind("Failed to retrieve SteamCMD: HTTP Error 404", 0),
              0u);
}

TEST_F(GameUpdateTest, WineRoadWithoutWineEndsBeforeAnyDownload) {
    testkit::TemporaryHome home;
    // This wine can be found and started but exits with 1, and that counts as not available.
    home.fakeProgram("wine", testkit::FakeScript::exitingWith(1));
    context.args.check_windows_steam = true;
    context.args.gamedir = "/games/ets2";
    context.args.prefixdir = "/prefix";
    UpdateSetup setup;
    setup.base = home.fullEnvironment();
    EXPECT_EQ(test::fatalMessageOf([&] { update_game(context.ctx, setup); }), "Wine (wine) is not available.");
    // Wine is tried before SteamCMD is fetched, so the server has seen no request.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(log.contains("** DEBUG **  Wine is not available"));
}

} // namespace
} // namespace hn::cli
