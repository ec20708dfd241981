/*
 * Runs the Proton starter against fake programs that record their arguments and environment, then
 * compares those records with the exact commands expected. The fixture lays out a complete
 * installation that uses the Steam Runtime container; a test changes the arguments, the setup or a
 * fake's answer and then builds a starter, since a starter works from what it is given at that
 * point. Depending on the settings, the game's command reaches the fake "run" of the runtime, the
 * host's python3 or flatpak, and the tests check which one was called as well as what it was told.
 */
#include "proton/StarterProton.h"

#include "cli/CliTestContext.h"
#include "core/FatalError.h"
#include "kit/FakeProgram.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using testkit::FakeScript;
using testkit::Invocation;

// Both the served file and the expected MD5 are made from these bytes, so the downloaded bridge
// passes its hash check.
const std::string bridgeBytes = "MZ discord bridge";

// A Proton folder with its distribution, a Steam Runtime whose "run" records what it is
// asked, a native Steam that runs, a multiplayer game and the bridge on the local server.
class StarterProtonTest : public ::testing::Test {
protected:
    // The defaults describe a run with Proton 6.3 inside the container, with the overlay on and
    // the bridge off. Tests depend on these values and state only their differences, so a change
    // here shifts the expected commands of many of them.
    StarterProtonTest() : context(hosts(), server.caCertificatePath()) {
        const fs::path root = context.home.path();
        Args& args = context.args;
        args.proton = true;
        args.game = "zelvor";
        args.steamid = "227300";
        args.protondir = (root / "proton").string();
        args.steamruntimedir = (root / "runtime").string();
        args.prefixdir = (root / "prefix").string();
        args.gamedir = (root / "game").string();
        args.moddir = (root / "mods").string();
        args.native_steam_dir = (root / "steam").string();
        args.rendering_backend = "gl";
        // The two spaces are deliberate input: protonCommand() expects exactly two words, so a run
        // of spaces must not yield an empty argument.
        args.game_options = "-nointro  -64bit";
        args.verbose = 1;
        args.disable_steamruntime = false;
        args.disable_proton_overlay = false;
        args.flatpak_steam = false;
        args.without_wine_discord_ipc_bridge = true;
        setVersion("1625000000 proton-6.3-8\n");
        testkit::FakeProgram::write(root / "proton", "proton");
        // With these programs under files/bin the distribution counts as prepared; without them
        // the starter first runs wineboot.
        testkit::FakeProgram::write(root / "proton/files/bin", "wine");
        testkit::FakeProgram::write(root / "proton/files/bin", "wineserver");
        run = testkit::FakeProgram::write(root / "runtime", "run");
        // Each helper holds just its own name, since the fakes record the paths and never run the
        // scripts.
        for (const char* helper :
             {"steamruntime_helper.py", "flatpak_helper.py", "haulnet-cli.exe"}) {
            context.home.writeFile(std::string("scripts/") + helper, helper);
        }
        context.file.ipcbridge_md5 = test::md5Of(bridgeBytes);
        server.serveFile("/bridge/winediscordipcbridge.exe", bridgeBytes);
        // The fake host programs live in this second home, apart from the game's folders in
        // context.home, so the starter must be given its environment to find them.
        setup.base = home.fullEnvironment();
        setup.base["XDG_RUNTIME_DIR"] = (root / "runtime-dir").string();
        // Waiting takes no real time, so a test can go through a whole login wait at once.
        setup.sleep = [](std::chrono::milliseconds) {};
        pgrep = home.fakeProgram("pgrep"); // Steam runs
        nohup = home.fakeProgram("nohup");
        flatpak = home.fakeProgram("flatpak");
        python = home.fakeProgram("python3");
    }

    // Needs the running server's port, and is called while context is being built, so server must
    // exist by then.
    Hosts hosts() const {
        return {.codeHost = "127.0.0.1:" + std::to_string(server.port()),
                .ipcbrpath = "/bridge/winediscordipcbridge.exe"};
    }
    void setVersion(const std::string& text) const {
        context.home.writeFile("proton/version", text);
    }
    std::string under(const char* relative) const {
        return (context.home.path() / relative).string();
    }
    // Builds a new starter on each call, so changes to the arguments, setup or version file made
    // before the call take effect.
    std::unique_ptr<StarterProton> starter() {
        return std::make_unique<StarterProton>(context.ctx, extras, setup);
    }
    // Keeps the run's standard output out of the test's own. The capture must end on the failure
    // path too, because GoogleTest allows one capture of stdout at a time and the next runGame()
    // would abort.
    void runGame() {
        ::testing::internal::CaptureStdout();
        try {
            starter()->run();
        } catch (...) {
            ::testing::internal::GetCapturedStdout();
            // Passed on unchanged, so a test can still examine the FatalError.
            throw;
        }
        ::testing::internal::GetCapturedStdout();
    }
    // The tail shared by the container, host and flatpak runs: Proton's script under python3, then
    // the tool's executable with the game folder, mod folder, renderer and the split game options.
    std::vector<std::string> protonCommand() const {
        return {"python3",     under("proton/proton"),
                "run",         under("scripts/haulnet-cli.exe"),
                under("game"), under("mods"),
                "-rdevice",    "gl",
                "-nointro",    "-64bit"};
    }
    // Container form of the shared folders: two words per path, closed by "--" so that what
    // follows is read as the command. Flatpak takes the same paths as single "--filesystem=" words
    // instead.
    std::vector<std::string> containerWords(const std::vector<std::string>& shared) const {
        std::vector<std::string> words;
        for (const auto& path : shared) {
            words.insert(words.end(), {"--filesystem", path});
        }
        words.push_back("--");
        return words;
    }
    // The order matters, because whole argument lists are compared. modules is the folder the
    // helper scripts are run from.
    std::vector<std::string> sharedPaths(const std::string& modules) const {
        return {under("game"), under("proton"), under("prefix"), context.dir.haulnet_cli_data,
                under("mods"), modules};
    }
    // Takes the first list by value and extends that copy, so the caller's list stays as it was.
    static std::vector<std::string> joined(std::vector<std::string> a,
                                           const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Must stay ahead of context: members are built in the order of declaration, and context's
    // initializer reads this server's port and certificate path.
    testkit::HttpsServer server;
    test::CliTestContext context;
    test::LogCapture log;
    testkit::TemporaryHome home;
    ExtraPrograms extras;
    ProtonSetup setup;
    // A first value for the five fakes to share until the constructor body replaces them. It is
    // written into home, so home has to be declared earlier.
    testkit::FakeProgram run = testkit::FakeProgram::write(home.root(), "unused");
    testkit::FakeProgram pgrep = run;
    testkit::FakeProgram nohup = run;
    testkit::FakeProgram flatpak = run;
    testkit::FakeProgram python = run;
};

TEST_F(StarterProtonTest, ContainerRunGivesTheGoldenHelperCommandAndEnvironment) {
    context.args.without_wine_discord_ipc_bridge = false;
    // The names are what counts here: both entries, one directly in the runtime folder and one in
    // a subfolder, must be shared with the container after the usual paths.
    context.home.writeFile("runtime-dir/discord-ipc-0", "");
    context.home.writeFile("runtime-dir/snap.discord/discord-ipc-1", "");
    // The extra program becomes "--executable" and the 10 becomes "--wait-before-start"; the
    // bridge comes ahead of them as an early program with its own wait of 5.
    extras = {{"C:\\tools\\overlay.exe"}, 10};
    runGame();

    const auto runs = run.invocations();
    ASSERT_EQ(runs.size(), 1u);
    std::vector<std::string> shared = sharedPaths(under("scripts"));
    shared.insert(shared.end(), {under("runtime-dir/discord-ipc-0"),
                                 under("runtime-dir/snap.discord/discord-ipc-1")});
    const std::vector<std::string> helper = {"python3",
                                             under("scripts/steamruntime_helper.py"),
                                             "--early-executable",
                                             context.file.ipcbridge,
                                             "--early-wait-before-start",
                                             "5",
                                             "--executable",
                                             "C:\\tools\\overlay.exe",
                                             "--wait-before-start",
                                             "10",
                                             "-v",
                                             "--"};
    // The first "--" ends the container's options and the second ends the helper's, so the three
    // parts cannot be mixed up.
    EXPECT_EQ(runs[0].arguments, joined(joined(containerWords(shared), helper), protonCommand()));
    const auto& env = runs[0].environment;
    EXPECT_EQ(env.at("STEAM_COMPAT_DATA_PATH"), under("prefix"));
    EXPECT_EQ(env.at("STEAM_COMPAT_CLIENT_INSTALL_PATH"), under("steam"));
    EXPECT_EQ(env.at("SteamAppId"), "227300");
    EXPECT_EQ(env.at("SteamGameId"), "227300");
    EXPECT_EQ(env.at("PROTON_USE_WINED3D"), "0");
    EXPECT_EQ(env.at("LD_PRELOAD"), under("steam/ubuntu12_64/gameoverlayrenderer.so"));
    EXPECT_EQ(env.at("PATH"), setup.base.at("PATH"));
    EXPECT_EQ(nohup.invocationCount(), 0u); // Steam was running
    EXPECT_TRUE(log.contains("** INFO **  Proton version is (major=6, minor=3)"));
    EXPECT_TRUE(log.contains("** INFO **  Using Steam Runtime container"));
    EXPECT_NE(log.text().find("** INFO **  Running Steam Runtime helper:\n  SteamAppId=227300\n"
                              "  SteamGameId=227300\n  LD_PRELOAD="),
              std::string::npos)
        << log.text();
}

TEST_F(StarterProtonTest, ContainerFollowsTheVersionTheSwitchAndFlatpak) {
    // The container needs three things at once: version 5.13 or later, no switch against it, and
    // no flatpak Steam. The last two rows use 8.0, which is new enough, so the switch or flatpak
    // alone decides them.
    const struct {
        const char* version;
        bool disable;
        bool flatpak;
        bool container;
    } cases[] = {
        {"1606000000 proton-5.13-4\n", false, false, true},
        {"1600000000 proton-5.12-1\n", false, false, false},
        {"1690000000 GE-Proton8-25\n", true, false, false},
        {"1690000000 GE-Proton8-25\n", false, true, false},
    };
    for (const auto& c : cases) {
        setVersion(c.version);
        context.args.disable_steamruntime = c.disable;
        context.args.flatpak_steam = c.flatpak;
        EXPECT_EQ(starter()->usesContainer(), c.container) << c.version;
    }
}

TEST_F(StarterProtonTest, WithoutTheContainerTheHelperRunsUnderTheHostsInterpreter) {
    setVersion("1600000000 proton-5.0-10\n");
    context.args.disable_proton_overlay = true;
    // With the overlay disabled this value must arrive unchanged, with no overlay library added to
    // it.
    setup.base["LD_PRELOAD"] = "/lib/first.so";
    runGame();
    EXPECT_EQ(run.invocationCount(), 0u);
    const auto runs = python.invocations();
    ASSERT_EQ(runs.size(), 1u);
    // Outside the container nothing has to be shared, so the list holds no "--filesystem" words
    // and starts with the helper itself.
    EXPECT_EQ(runs[0].arguments, joined({under("scripts/steamruntime_helper.py"),
                                         "--wait-before-start", "0", "-v", "--"},
                                        protonCommand()));
    EXPECT_EQ(runs[0].environment.at("LD_PRELOAD"), "/lib/first.so");
}

TEST_F(StarterProtonTest, TheHelperIsAsVerboseAsTheTool) {
    setVersion("1600000000 proton-5.0-10\n");
    // An unset level gives no flag at all, and levels above 2 stay at "-vv".
    const struct {
        std::optional<int> verbose;
        std::vector<std::string> flags;
    } cases[] = {{std::nullopt, {}}, {1, {"-v"}}, {2, {"-vv"}}, {3, {"-vv"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verbose.value_or(0));
        // The record grows with every run; without clearing it, the second case would find two
        // invocations.
        python.clearInvocations();
        context.args.verbose = c.verbose;
        runGame();
        const auto runs = python.invocations();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].arguments, joined(joined({under("scripts/steamruntime_helper.py"),
                                                    "--wait-before-start", "0"},
                                                   joined(c.flags, {"--"})),
                                            protonCommand()));
    }
}

TEST_F(StarterProtonTest, OverlayIsAddedAfterAnExistingPreload) {
    setup.base["LD_PRELOAD"] = "/lib/first.so";
    runGame();
    // The user's library stays first and the overlay follows after a colon.
    EXPECT_EQ(run.invocations().at(0).environment.at("LD_PRELOAD"),
              "/lib/first.so:" + under("steam/ubuntu12_64/gameoverlayrenderer.so"));
}

TEST_F(StarterProtonTest, FlatpakSteamRunsTheHelpersInsideFlatpak) {
    context.args.flatpak_steam = true;
    context.args.disable_steamruntime = true;
    // This answer makes Steam look as if it is running inside flatpak, which is why a "kill" is
    // expected between "ps" and "run".
    flatpak.rewrite(FakeScript{}.when("ps --columns=application",
                                      {.standardOutput = "com.valvesoftware.Steam\n"}));
    runGame();
    std::vector<std::string> words;
    for (const auto& run : flatpak.invocations()) {
        words.push_back(run.arguments.at(0));
    }
    EXPECT_EQ(words, (std::vector<std::string>{"ps", "kill", "run"}));
    std::vector<std::string> expected = {"run", "--command=python3"};
    for (const auto& path : sharedPaths(under("scripts"))) {
        expected.push_back("--filesystem=" + path);
    }
    expected.insert(expected.end(), {"com.valvesoftware.Steam", under("scripts/flatpak_helper.py"),
                                     "python3", under("scripts/steamruntime_helper.py"),
                                     "--wait-before-start", "0", "-v", "--"});
    EXPECT_EQ(flatpak.invocations().at(2).arguments, joined(expected, protonCommand()));
    // The flatpak installation's folder is passed here, even though the fixture also sets a native
    // Steam folder.
    EXPECT_EQ(flatpak.invocations().at(2).environment.at("STEAM_COMPAT_CLIENT_INSTALL_PATH"),
              context.dir.flatpak_steamdir);
    EXPECT_TRUE(log.contains("** INFO **  Shutting down already running Steam"));
}

// Steam does not run, so the start waits for its login. With --native-steam-dir the login
// file inside that folder is the only one watched: its change ends the wait at the first
// step, and a default installation's change neither ends it nor names the Steam folder the
// game is given.
TEST_F(StarterProtonTest, AGivenNativeSteamFolderIsTheOnlyLoginWatched) {
    // A failing pgrep means that no Steam process was found, which sends the run into the login
    // wait.
    pgrep.rewrite(FakeScript::exitingWith(1));
    const std::string given = under("steam/config/loginusers.vdf");
    const std::string installed = context.file.loginusers_paths.front();
    const struct {
        const char* what;
        std::string changed;
        // How many sleeps the wait makes. After 99 without a change it gives up, and the game is
        // started all the same.
        int steps;
    } cases[] = {
        {"the given folder's login", given, 1},
        {"a default installation's login", installed, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : {given, installed}) {
            fs::create_directories(fs::path(file).parent_path());
            std::ofstream(file) << "\"users\" {}\n";
            // Both files begin with the same old time, in each round, so the later jump to 2000 is
            // the one change the wait could notice.
            ASSERT_TRUE(test::setMtime(file, 1000));
        }
        int steps = 0;
        // The sleep doubles as the clock: it counts the steps and changes the chosen file during
        // the first one, after the wait has begun. A change made earlier would be taken as the
        // starting state.
        setup.sleep = [&](std::chrono::milliseconds) {
            if (++steps == 1) {
                test::setMtime(c.changed, 2000);
            }
        };
        // Invocations of "run" add up over the two cases, so the check is for one more than
        // before.
        const std::size_t before = run.invocationCount();
        runGame();
        EXPECT_EQ(steps, c.steps);
        const auto runs = run.invocations();
        ASSERT_EQ(runs.size(), before + 1);
        EXPECT_EQ(runs.back().environment.at("STEAM_COMPAT_CLIENT_INSTALL_PATH"), under("steam"));
    }
}

TEST_F(StarterProtonTest, KillStopsThePrefixWithoutStartingSteam) {
    pgrep.rewrite(FakeScript::exitingWith(1)); // Steam does not run
    starter()->kill_active_procs();
    EXPECT_EQ(nohup.invocationCount(), 0u);
    // Stopping the prefix does not even ask whether Steam runs.
    EXPECT_EQ(pgrep.invocationCount(), 0u);
    const auto runs = run.invocations();
    ASSERT_EQ(runs.size(), 1u);
    // The wineserver command follows the container's "--" directly, with no helper in between.
    EXPECT_EQ(runs[0].arguments, joined(containerWords(sharedPaths(under("scripts"))),
                                        {under("proton/files/bin/wineserver"), "-k"}));
    EXPECT_EQ(runs[0].environment.at("WINEPREFIX"), under("prefix/pfx"));

    // A non-zero exit status has to surface as a FatalError that carries the program's own output.
    run.rewrite(
        FakeScript{.answer = {.standardOutput = "wineserver: no server\n", .exitStatus = 1}});
    try {
        starter()->kill_active_procs();
        ADD_FAILURE() << "a failing wineserver";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()), "wineserver failed:\nwineserver: no server\n");
    }
}

TEST_F(StarterProtonTest, MissingDistributionIsPreparedWithWineboot) {
    // Without this folder the distribution is missing, so even a kill must first have Proton
    // create it.
    fs::remove_all(under("proton/files"));
    starter()->kill_active_procs();
    const auto runs = python.invocations();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments,
              (std::vector<std::string>{under("proton/proton"), "run", "wineboot"}));
    EXPECT_EQ(runs[0].environment.at("STEAM_COMPAT_DATA_PATH"), under("prefix"));
    EXPECT_EQ(run.invocations().at(0).arguments.back(), "-k");
    // The fake python3 creates nothing, so there is still no files folder afterwards, and the
    // wineserver path expected is the one under dist.
    EXPECT_EQ(run.invocations().at(0).arguments.at(run.invocations().at(0).arguments.size() - 2),
              under("proton/dist/bin/wineserver"));
}

TEST_F(StarterProtonTest, SystemWideInstallationSharesCopiesThatAreRemovedAfterwards) {
    // Makes the test's own home count as the system folder, so the scripts below it are treated as
    // installed system-wide and must be shared through copies.
    setup.systemFolder = context.home.path().string() + "/";
    fs::path copies;
    // The copies have to disappear after a run that ends normally and also after one that throws.
    for (const bool fails : {false, true}) {
        run.rewrite(FakeScript::exitingWith(0));
        if (fails) {
            fs::remove(under("runtime/run")); // the helper cannot start
        }
        try {
            runGame();
        } catch (const FatalError&) {
            // A FatalError is accepted in the failing round only; in the first round it fails the
            // test.
            EXPECT_TRUE(fails);
        }
        const std::string text = log.text();
        // The log keeps the text of both rounds, so the search goes from the end to find the
        // current round's folder.
        const auto at = text.rfind("System-wide installation detected: ");
        ASSERT_NE(at, std::string::npos);
        // 35 is the length of the phrase searched for, including its final space; the path runs
        // from there to the end of the line.
        copies = text.substr(at + 35, text.find('\n', at) - at - 35);
        EXPECT_TRUE(
            copies.filename().string().starts_with("haulnet-cli-container-sharing-workaround-"));
        EXPECT_FALSE(fs::exists(copies)) << "removed when the run " << (fails ? "failed" : "ended");
        if (!fails) {
            const auto args = run.invocations().at(0).arguments;
            const auto has = [&](const std::string& word) {
                return std::find(args.begin(), args.end(), word) != args.end();
            };
            EXPECT_TRUE(has(copies.string()));
            // The original folder must not be shared, and the command has to name the copied
            // helper and executable, or the container would be pointed at paths it was not given.
            EXPECT_FALSE(has(under("scripts")));
            EXPECT_TRUE(has((copies / "steamruntime_helper.py").string()));
            EXPECT_TRUE(has((copies / "haulnet-cli.exe").string()));
        }
    }
}

} // namespace
} // namespace hn::cli
