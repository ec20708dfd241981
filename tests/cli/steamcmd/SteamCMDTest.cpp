/*
 * Runs SteamCMD through its wrapper with a fake script in its place, and checks command lines,
 * environment, log, terminal and the care taken of Steam's library folders file. The fixture lays
 * out a Steam folder with a known library file and a fake steamcmd.sh that records its runs. Tests
 * then script the fake to wipe that file, print the login marker, fail or ask for a password. A
 * normal run backs the file up, starts SteamCMD on the user's terminal, and puts the file back at
 * the login marker or, failing that, when SteamCMD ends.
 */
#include "steamcmd/SteamCMD.h"

#include "cli/CliTestContext.h"
#include "cli/TestTerminal.h"
#include "core/FatalError.h"
#include "kit/FakeProgram.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"
#include "steamcmd/GameUpdate.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using testkit::FakeScript;

// Tests compare the restored file with this whole text, and waitForRestore() looks for its first
// line, so that line must stay "libraryfolders" in quotes.
const std::string original =
    "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/games\"\n\t}\n}\n";

// A Steam folder with its library folders file, a fake steamcmd.sh where the tool keeps
// SteamCMD, and a terminal for the user.
class SteamCMDTest : public ::testing::Test {
protected:
    // The context is built from the server's port and certificate, so server is declared first.
    // The paths for game, Proton and runtime are just named here; their folders are not created.
    SteamCMDTest() : context(hosts(), server.caCertificatePath()) {
        Args& args = context.args;
        args.proton = true;
        args.account = "player";
        args.steamid = "227300";
        args.gamedir = (context.home.path() / "game").string();
        args.protondir = (context.home.path() / "proton").string();
        args.steamruntimedir = (context.home.path() / "runtime").string();
        args.proton_appid = "1887720";
        args.disable_steamruntime = false;
        args.do_not_backup_libraryfolders_vdf = false;
        steamdir = context.home.path() / "steam";
        args.native_steam_dir = steamdir.string();
        fs::create_directories(steamdir / "steamapps");
        context.home.writeFile("steam/steamapps/libraryfolders.vdf", original);
        fs::create_directories(context.dir.steamcmddir);
        // This replaces the placeholder that the member's initializer wrote into the home folder.
        // The real place can be written to once the SteamCMD folder exists.
        steamcmd = testkit::FakeProgram::write(context.dir.steamcmddir, "steamcmd.sh");
    }

    // The API host is replaced because the downgrade case asks it for the supported game version.
    Hosts hosts() const { return {.apiHost = "127.0.0.1:" + std::to_string(server.port())}; }
    fs::path library() const { return steamdir / "steamapps/libraryfolders.vdf"; }
    std::string backup() const { return library().string() + ".haulnet-cli.bak"; }
    std::string steamcmdPath() const { return steamcmd.path().string(); }

    // A SteamCMD whose login rewrites the library file, as the real one does, then `then`.
    void scriptSteamcmd(const std::string& then, int exitStatus = 0) {
        // The wipe comes first, so the file is already damaged when the commands in then run.
        // Paths stand between single quotes in the shell text, so a path holding a single quote
        // would break the script.
        steamcmd.rewrite(FakeScript{
            .answer = {.exitStatus = exitStatus,
                       .shellBody = "printf 'wiped\\n' > '" + library().string() + "'\n" + then}});
    }

    // What the fake prints when it sees the library file put back while it still runs.
    std::string waitForRestore() const {
        // The script polls the first line of the library file up to 50 times, 0.1 seconds apart,
        // so it gives up after about five seconds instead of hanging. It then looks once more and
        // prints its message if the file is back. A restore that comes after SteamCMD has ended
        // can therefore not produce the message.
        return "i=0; while [ \"$(head -n 1 '" + library().string() +
               "')\" != '\"libraryfolders\"' ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done\n"
               "[ \"$(head -n 1 '" +
               library().string() +
               "')\" = '\"libraryfolders\"' ] && echo restored-while-running\n";
    }

    void runOnce(const std::vector<std::string>& arguments) {
        SteamCMD(context.ctx, steamcmdPath(), std::nullopt, environment, terminal.user())
            .run(arguments);
    }

    // Counts the log lines that contain the text; a line holding it twice still counts once.
    std::size_t countOf(const std::string& line) const {
        std::size_t n = 0;
        for (const auto& l : log.lines()) {
            n += l.find(line) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    testkit::HttpsServer server;
    test::CliTestContext context;
    test::LogCapture log;
    test::TestTerminal terminal;
    fs::path steamdir;
    // The fake is a shell script, and this PATH is where it finds tools such as head, sleep and
    // stty.
    Environment environment = {{"PATH", "/usr/bin:/bin"}, {"HOME", "/home/player"}};
    testkit::FakeProgram steamcmd = testkit::FakeProgram::write(context.home.path(), "unused");
};

TEST_F(SteamCMDTest, ProtonRoadRunsRuntimeProtonAndGameWithTheirCommandLines) {
    const auto runtime = context.args.steamruntimedir.value();
    const auto proton = context.args.protondir.value();
    const auto game = context.args.gamedir.value();
    // Each case changes the arguments and lists the runs it expects, in order: the runtime, then
    // Proton, then the game. Only the game's run forces the Windows platform and names a branch.
    const struct {
        const char* what;
        std::function<void(Args&)> arrange;
        std::vector<std::vector<std::string>> runs;
    } cases[] = {
        {"all three",
         [](Args&) {},
         {{"+force_install_dir", runtime, "+login", "player", "+app_update", "1628350", "validate",
           "+quit"},
          {"+force_install_dir", proton, "+login", "player", "+app_update", "1887720", "validate",
           "+quit"},
          {"+@sSteamCmdForcePlatformType", "windows", "+force_install_dir", game, "+login",
           "player", "+app_update", "227300", "-beta", "public", "validate", "+quit"}}},
        {"throttled",
         [](Args& args) {
             args.download_throttle = 500;
             // Skipping Proton's update leaves out the runtime as well, although
             // disable_steamruntime is still false, so the game's run is the one that remains.
             args.skip_update_proton = true;
         },
         {{"+set_download_throttle", "500", "+@sSteamCmdForcePlatformType", "windows",
           "+force_install_dir", game, "+login", "player", "+app_update", "227300", "-beta",
           "public", "validate", "+quit"}}},
        {"a throttle of zero is none",
         [](Args& args) {
             // Zero must leave the option out altogether, not pass +set_download_throttle 0.
             args.download_throttle = 0;
             args.skip_update_proton = true;
         },
         {{"+@sSteamCmdForcePlatformType", "windows", "+force_install_dir", game, "+login",
           "player", "+app_update", "227300", "-beta", "public", "validate", "+quit"}}},
        {"no runtime, a given branch",
         [](Args& args) {
             args.disable_steamruntime = true;
             // The branch goes to the game's run alone; Proton's command line stays as it was.
             args.beta = "temporary_1_35";
         },
         {{"+force_install_dir", proton, "+login", "player", "+app_update", "1887720", "validate",
           "+quit"},
          {"+@sSteamCmdForcePlatformType", "windows", "+force_install_dir", game, "+login",
           "player", "+app_update", "227300", "-beta", "temporary_1_35", "validate", "+quit"}}},
        {"downgrade",
         [this](Args& args) {
             args.skip_update_proton = true;
             args.downgrade = true;
             server.serve("/v2/version",
                          testkit::Response::text(R"({"supported_game_version":"1.49.2.23s",)"
                                                  R"("supported_ats_game_version":"1.49"})"));
         },
         {{"+@sSteamCmdForcePlatformType", "windows", "+force_install_dir", game, "+login",
           "player", "+app_update", "227300", "-beta", "temporary_1_49", "validate", "+quit"}}},
    };
    for (const auto& c : cases) {
        // The fake keeps its records between runs, so they are cleared to let the count below
        // cover one case.
        steamcmd.clearInvocations();
        // The cases build on the same defaults, so the arguments are put back at the end of the
        // loop. Otherwise the throttle of one case would show up in the next.
        Args saved = context.args;
        c.arrange(context.args);
        install_via_steamcmd(context.ctx, steamcmdPath(), game, std::nullopt, environment,
                             terminal.user());
        const auto invocations = steamcmd.invocations();
        // A wrong count must stop the test here, because the loop below uses the index of the
        // expected runs on the recorded ones.
        ASSERT_EQ(invocations.size(), c.runs.size()) << c.what;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(invocations[i].arguments, c.runs[i]) << c.what << " run " << i;
            // An explicit, whole environment, never an empty one.
            EXPECT_EQ(invocations[i].environment.at("PATH"), "/usr/bin:/bin") << c.what;
            EXPECT_EQ(invocations[i].environment.at("HOME"), "/home/player") << c.what;
        }
        EXPECT_TRUE(fs::is_directory(game)) << c.what;
        context.args = saved;
    }
    EXPECT_TRUE(fs::is_directory(runtime));
    // In the log, each option that starts with a plus sign gets a line of its own, together with
    // its values.
    EXPECT_NE(log.text().find("** INFO **  Running SteamCMD:\n  " + steamcmdPath() +
                              "\n    +force_install_dir " + runtime +
                              "\n    +login player\n    +app_update 1628350 validate\n    +quit\n"),
              std::string::npos)
        << log.text();
    EXPECT_TRUE(terminal.modesRestored());
}

TEST_F(SteamCMDTest, WineRoadRunsSteamcmdExeThroughWineWithItsEnvironment) {
    context.args.proton = false;
    testkit::TemporaryHome home;
    const auto wine = home.fakeProgram("wine");
    // PATH leads to the folder of the fake wine, so the bare name wine starts the fake.
    Environment wineEnv = {{"PATH", home.environment().at("PATH")},
                           {"WINEDEBUG", "-all"},
                           {"WINEARCH", "win64"},
                           {"WINEPREFIX", context.dir.steamcmdpfx},
                           {"WINEDLLOVERRIDES", "winex11.drv="}};
    // No such file is written. The fake wine just records the path as its first argument.
    const std::string exe = (fs::path(context.dir.steamcmddir) / "steamcmd.exe").string();
    install_via_steamcmd(context.ctx, exe, "Z:\\game", std::string("wine"), wineEnv,
                         terminal.user());
    const auto runs = wine.invocations();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments,
              (std::vector<std::string>{exe, "+@sSteamCmdForcePlatformType", "windows",
                                        "+force_install_dir", "Z:\\game", "+login", "player",
                                        "+app_update", "227300", "-beta", "public", "validate",
                                        "+quit"}));
    EXPECT_EQ(runs[0].environment.at("WINEPREFIX"), context.dir.steamcmdpfx);
    // The Wine variables are logged in the order they were given, ahead of the command. PATH comes
    // first in the environment but is left out of the log.
    EXPECT_NE(log.text().find("Running SteamCMD:\n  WINEDEBUG=-all\n  WINEARCH=win64\n  "
                              "WINEPREFIX=" +
                              context.dir.steamcmdpfx +
                              "\n  WINEDLLOVERRIDES=winex11.drv=\n  wine " + exe +
                              "\n    +@sSteamCmdForcePlatformType windows\n"),
              std::string::npos)
        << log.text();
    // The Wine road never touches the native Steam's library file.
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_EQ(countOf("Backed up"), 0u);
}

TEST_F(SteamCMDTest, LoginMarkerSplitOverTwoReadsRestoresOnceWhileSteamcmdRuns) {
    // The pause cuts the marker "Waiting for client config" in two, so it is recognised only if
    // the end of one read is kept and joined to the next. The marker is printed again at the end,
    // when the file is already back, and must not cause a second restore.
    scriptSteamcmd("printf 'Waiting for cli'; sleep 0.3; printf 'ent config\\n'\n" +
                   waitForRestore() + "printf 'Waiting for client config\\n'\n");
    runOnce({"+quit"});
    // The script prints this while it is still running, so the file was put back at the marker and
    // not at the end of SteamCMD.
    EXPECT_NE(terminal.shown().find("restored-while-running"), std::string::npos)
        << terminal.shown();
    EXPECT_EQ(test::readFile(library()), original);
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_EQ(countOf("Found login pattern, restoring steamlibvdf"), 1u);
    EXPECT_EQ(countOf("Restored " + library().string()), 1u);
    EXPECT_EQ(countOf("Backed up " + library().string() + " -> " + backup()), 1u);
    EXPECT_EQ(countOf("Removed " + backup()), 1u);
}

// Without a library file there is nothing to put back, and the login is still answered once:
// the reads after the marker do not log it again.
TEST_F(SteamCMDTest, WithoutALibraryFileTheLoginIsAnsweredOnce) {
    fs::remove(library());
    // The script is written directly because scriptSteamcmd() would create the library file again.
    // The pauses make the later lines arrive as separate reads.
    steamcmd.rewrite(FakeScript{.answer = {.shellBody = "printf 'Waiting for client config\\n'\n"
                                                        "sleep 0.2; printf 'Loading\\n'\n"
                                                        "sleep 0.2; printf 'Success\\n'\n"}});
    runOnce({"+quit"});
    EXPECT_NE(terminal.shown().find("Success"), std::string::npos) << terminal.shown();
    EXPECT_EQ(countOf("Found login pattern, restoring steamlibvdf"), 1u) << log.text();
    EXPECT_EQ(countOf("Backed up"), 0u);
    EXPECT_FALSE(fs::exists(library()));
}

TEST_F(SteamCMDTest, EveryOtherEndLeavesTheLibraryFileAsItWas) {
    const struct {
        const char* what;
        std::string then;
        int status;
        const char* message;
    } cases[] = {
        {"exits non-zero", "echo 'Login Failure: Invalid Password'\n", 5,
         "SteamCMD exited abnormally"},
        {"exits 0 without the marker", "echo 'Update canceled'\n", 0, ""},
        {"killed", "kill -9 $$\n", 0, "SteamCMD exited abnormally"},
    };
    for (const auto& c : cases) {
        // Emptying the log lets the count of restores below cover this case alone. The library
        // file needs no reset, since the case before has to leave it as it was.
        log.clear();
        scriptSteamcmd(c.then, c.status);
        EXPECT_EQ(test::fatalMessageOf([&] { runOnce({"+quit"}); }), c.message) << c.what;
        EXPECT_EQ(test::readFile(library()), original) << c.what;
        EXPECT_FALSE(fs::exists(backup())) << c.what;
        EXPECT_EQ(countOf("Restored " + library().string()), 1u) << c.what;
        EXPECT_TRUE(terminal.modesRestored()) << c.what;
    }
}

TEST_F(SteamCMDTest, WithoutATerminalNothingRunsAndNoBackupIsMade) {
    // /dev/null opens without trouble but is not a terminal. The check has to come before the
    // backup and the start, as the assertions below show.
    const int notATerminal = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(test::fatalMessageOf([&] {
                  SteamCMD(context.ctx, steamcmdPath(), std::nullopt, environment,
                           {notATerminal, notATerminal})
                      .run({"+quit"});
              }),
              "SteamCMD requires an interactive terminal.");
    ::close(notATerminal);
    EXPECT_EQ(steamcmd.invocationCount(), 0u);
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_EQ(countOf("Backed up"), 0u);
}

TEST_F(SteamCMDTest, SwitchedOffBackupsMakeNoCopyAndSearchNothing) {
    context.args.do_not_backup_libraryfolders_vdf = true;
    // The script looks for the backup while it runs, since a look afterwards could not tell a copy
    // that was never made from one already removed. It prints the marker too, to show that the
    // marker is ignored when there is nothing to restore.
    scriptSteamcmd("[ -e '" + backup() +
                   "' ] && echo backup-seen\n"
                   "printf 'Waiting for client config\\n'\n");
    runOnce({"+quit"});
    EXPECT_EQ(terminal.shown().find("backup-seen"), std::string::npos);
    EXPECT_EQ(test::readFile(library()), "wiped\n"); // nothing to put back
    EXPECT_EQ(countOf("Found login pattern"), 0u);
    EXPECT_EQ(countOf("Backed up"), 0u);
}

TEST_F(SteamCMDTest, TypedPasswordReachesSteamcmdButNoLogOrScreen) {
    const std::string logFile = (context.home.path() / "haulnet-cli.log").string();
    // The log now goes to a file as well, so both the captured log and the file can be searched
    // for the password.
    ASSERT_TRUE(Logger::root().add_file_handler(logFile));
    // The prompt comes once echo is off, so a password typed at the prompt never shows,
    // however long a busy machine takes between the two.
    steamcmd.rewrite(FakeScript{.answer = {.shellBody = "stty -echo\n"
                                                        "printf 'password: '\n"
                                                        "read -r pw\n"
                                                        "stty echo\n"
                                                        "echo \"got ${#pw} characters\"\n"}});
    // The user types once SteamCMD asks, as a person would; the bound only ends a broken run.
    std::thread user([this] {
        // 6000 waits of 10 milliseconds make about a minute. The password is typed even after
        // that, so the script's read can end and the run does not hang.
        for (int i = 0; i < 6000 && terminal.shown().find("password: ") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        terminal.type("secret-pass\r");
    });
    // This call blocks until SteamCMD ends, which is why the typing happens on another thread.
    runOnce({"+login", "player", "+quit"});
    user.join();
    const std::string shown = terminal.shown();
    // The 11 characters are those of secret-pass, so the whole password arrived and the return key
    // ended the line without being counted.
    EXPECT_NE(shown.find("got 11 characters"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("secret-pass"), std::string::npos) << shown;
    EXPECT_EQ(log.text().find("secret-pass"), std::string::npos);
    // The root logger is shared by the whole process, so the file handler added above must not
    // outlive this test.
    Logger::root().reset();
    EXPECT_EQ(test::readFile(logFile).find("secret-pass"), std::string::npos);
    // Finding the command in the file proves that the log was written there; without this, an
    // empty file would pass the check for the password.
    EXPECT_NE(test::readFile(logFile).find("Running SteamCMD"), std::string::npos);
    EXPECT_TRUE(terminal.modesRestored());
}

TEST_F(SteamCMDTest, SteamcmdThatCannotStartRestoresAndSaysSo) {
    // With the script gone the start itself fails. The backup made by then must be put back and
    // removed just as after a run.
    fs::remove(steamcmd.path());
    const std::string message = test::fatalMessageOf([&] { runOnce({"+quit"}); });
    EXPECT_EQ(message.rfind("Failed to start SteamCMD: No such file or directory", 0), 0u)
        << message;
    EXPECT_EQ(test::readFile(library()), original);
    EXPECT_FALSE(fs::exists(backup()));
}

} // namespace
} // namespace hn::cli
