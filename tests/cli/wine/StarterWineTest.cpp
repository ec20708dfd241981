/*
 * Runs StarterWine against a fake Wine program and a local HTTPS server, then compares the
 * recorded command lines, environments, files, log and waits. The fixture builds a bottle and a
 * game folder in a temporary home; a test parses launcher arguments, adjusts `context.args`,
 * `base` or the bottle, and only then creates and runs a starter. The starter may fetch and place
 * the DLL, set a registry override and start programs beside the game. Runs accumulate in the fake
 * until they are cleared, and waits are recorded instead of slept.
 */
#include "wine/StarterWine.h"

#include "args/ArgChecks.h"
#include "args/CommandLine.h"
#include "cli/CliTestContext.h"
#include "core/FatalError.h"
#include "kit/FakeProgram.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"
#include "wine/WineRegistry.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using testkit::FakeAnswer;
using testkit::FakeScript;
using testkit::Invocation;

const std::string dllBytes = "MZ native d3dcompiler";
const std::string bridgeBytes = "MZ discord bridge";

using test::md5Of;
using test::readFile;

// A bottle with Steam already running in it, a fake Wine that records every run, and the
// code-hosting host on the local test server.
class StarterWineTest : public ::testing::Test {
protected:
    StarterWineTest() : context(hosts(), server.caCertificatePath()) {
        bottle = home.root() / "Bottles/Steam";
        fs::create_directories(bottle / "drive_c/windows/system32");
        fs::create_directories(bottle / "dosdevices");
        // Wine maps drive letters through links in dosdevices; this relative one leads C: to the
        // bottle's own drive_c.
        fs::create_directory_symlink("../drive_c", bottle / "dosdevices/c:");
        gamedir =
            bottle / "drive_c/Program Files (x86)/Steam/steamapps/common/Euro Truck Simulator 2";
        fs::create_directories(gamedir / "bin/win_x64");
        std::ofstream(gamedir / "bin/win_x64/eurotrucks2.exe") << "MZ";
        moddir = home.root() / "Application Support/HaulnetMacLauncher/Mods";
        // The expected digests are taken from the test's own bytes, so what the server offers by
        // default passes the check and any other content fails it.
        context.file.d3dcompiler_47_md5 = md5Of(dllBytes);
        context.file.ipcbridge_md5 = md5Of(bridgeBytes);
        server.serveFile("/dll/d3dcompiler_47.dll", dllBytes);
        server.serveFile("/bridge/winediscordipcbridge.exe", bridgeBytes);
        base = home.fullEnvironment();
        // These stand for settings the caller already has; the tests check that they reach the
        // game's run unchanged.
        base["CX_BOTTLE"] = "Steam";
        base["WINEMSYNC"] = "1";
        base["WINEDLLOVERRIDES"] = "dxgi=b";
        wine = home.fakeProgram("wine", wineAnswers(FakeAnswer{}));
    }

    // Called from the constructor's initializer list before `context` exists, so it may use only
    // `server`, which is declared earlier.
    Hosts hosts() const {
        Hosts hosts;
        hosts.codeHost = "127.0.0.1:" + std::to_string(server.port());
        hosts.d3dcompilerpath = "/dll/d3dcompiler_47.dll";
        hosts.ipcbrpath = "/bridge/winediscordipcbridge.exe";
        return hosts;
    }

    // The debugger lists a running Steam; every other run answers with `game`.
    static FakeScript wineAnswers(FakeAnswer game) {
        FakeScript script;
        script.answer = std::move(game);
        script.when("winedbg*",
                    FakeAnswer{.standardOutput = "0000003a 20 'C:\\Steam\\steam.exe'\n"});
        return script;
    }

    // The command line the launcher passes, through the real parser and checks.
    void parseLauncherArguments(const std::string& gameOptions,
                                const std::string& game = "zelvor") {
        // The order counts: defaults are filled in before parsing so that given arguments override
        // them, and the checks run last, on the processed values.
        applyDefaults(context.args, context.appid, context.file);
        create_arg_parser(context.appid)
            .parse({"-w", "-x", bottle.string(), "-g", gamedir.string(), "-m", moddir.string(),
                    "-r", "dx11", "-vv", "--without-wine-discord-ipc-bridge", "--wine-desktop",
                    "1920x1080", "--game-options=" + gameOptions, "start", game},
                   context.args);
        process_actions_gamenames(context.args);
        check_args_errors_early(context.ctx);
        check_args_errors(context.ctx);
    }

    // A DLL with the expected bytes already in place spares the start both the download and the
    // registry change, which keeps the recorded runs few.
    void placeDllInBottle() const {
        std::ofstream(bottle / "drive_c/windows/system32/d3dcompiler_47.dll") << dllBytes;
    }

    // Each call builds a new starter from the present `base` and `context`, so a test makes its
    // changes first. The callback notes each requested wait in `sleeps` and returns at once.
    std::unique_ptr<StarterWine> starter(ExtraPrograms extras = {}) {
        return std::make_unique<StarterWine>(
            context.ctx, std::move(extras), base,
            [this](std::chrono::milliseconds duration) { sleeps.push_back(duration); });
    }

    // The capture has to be ended on the throwing path too: GoogleTest allows one stdout capture
    // at a time, and one left open would abort the next run. `output` is therefore also filled
    // when the start fails.
    void run(StarterWine& starter) {
        ::testing::internal::CaptureStdout();
        try {
            starter.run();
        } catch (...) {
            output = ::testing::internal::GetCapturedStdout();
            throw;
        }
        output = ::testing::internal::GetCapturedStdout();
    }

    // The runs of the fake Wine that were not the debugger's.
    std::vector<Invocation> wineRuns(const std::string& first = {}) const {
        std::vector<Invocation> runs;
        for (auto& run : wine.invocations()) {
            // The empty check comes first because front() on an empty vector is undefined.
            if (run.arguments.empty() || run.arguments.front() == "winedbg") {
                continue;
            }
            if (first.empty() || run.arguments.front() == first) {
                runs.push_back(run);
            }
        }
        return runs;
    }

    // Members are built in this order, and later ones depend on earlier ones: `context` takes the
    // port and certificate from `server`, and `wine` is written into a folder of `home`.
    testkit::HttpsServer server;
    testkit::TemporaryHome home;
    test::CliTestContext context;
    test::LogCapture log;
    fs::path bottle;
    fs::path gamedir;
    fs::path moddir;
    Environment base;
    // Only a placeholder, since the constructor's body replaces it with the scripted fake.
    testkit::FakeProgram wine = testkit::FakeProgram::write(home.binFolder(), "unused");
    std::vector<std::chrono::milliseconds> sleeps;
    std::string output;
};

TEST_F(StarterWineTest, LauncherArgumentsGiveTheGoldenInjectorCommandAndEnvironment) {
    wine.rewrite(wineAnswers(FakeAnswer{.standardOutput = "injector: game started\n"}));
    parseLauncherArguments("-nointro -64bit");
    placeDllInBottle();
    run(*starter());

    const auto runs = wineRuns();
    ASSERT_EQ(runs.size(), 1u); // no registry change, no bridge
    EXPECT_EQ(runs[0].arguments,
              (std::vector<std::string>{"explorer", "/desktop=Haulnet,1920x1080",
                                        context.file.inject_exe, gamedir.string(), moddir.string(),
                                        "-rdevice", "dx11", "-nointro", "-64bit"}));
    const auto& env = runs[0].environment;
    // WINEDEBUG, WINEARCH and WINEPREFIX are added for the game, while the variables checked after
    // them come from `base` as they were.
    EXPECT_EQ(env.at("WINEDEBUG"), "-all");
    EXPECT_EQ(env.at("WINEARCH"), "win64");
    EXPECT_EQ(env.at("WINEPREFIX"), bottle.string());
    EXPECT_EQ(env.at("WINEDLLOVERRIDES"), "dxgi=b");
    EXPECT_EQ(env.at("CX_BOTTLE"), "Steam");
    EXPECT_EQ(env.at("WINEMSYNC"), "1");
    EXPECT_EQ(env.at("PATH"), base.at("PATH"));
    // With the DLL in the bottle and the bridge turned off, there is nothing to ask the server
    // for.
    EXPECT_EQ(server.requestCount(), 0u);

    // The text is matched as one block, so it also fixes that CX_BOTTLE and WINEMSYNC are passed
    // to the game but not listed between these lines.
    EXPECT_NE(log.text().find("** INFO **  Running Wine:\n"
                              "  WINEARCH=win64\n"
                              "  WINEDEBUG=-all\n"
                              "  WINEDLLOVERRIDES=dxgi=b\n"
                              "  WINEPREFIX=" +
                              bottle.string() +
                              "\n"
                              "  wine\n"
                              "    explorer\n"
                              "    /desktop=Haulnet,1920x1080\n"
                              "    " +
                              context.file.inject_exe + "\n    " + gamedir.string() + "\n    " +
                              moddir.string() + "\n      -rdevice dx11 -nointro -64bit\n"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(output, "Wine output:\ninjector: game started\n");
    // Without extra programs or a bridge there is still one wait, of zero seconds.
    EXPECT_TRUE(sleeps == std::vector<std::chrono::milliseconds>{std::chrono::seconds(0)});
}

TEST_F(StarterWineTest, GameOptionsAreSplitAtSingleBlanks) {
    // Two blanks in a row must not produce an empty argument: `-nointro  -64bit` gives two words,
    // and an empty text gives none.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"-nointro  -64bit", {"-rdevice", "dx11", "-nointro", "-64bit"}},
        {"-64bit", {"-rdevice", "dx11", "-64bit"}},
        {"", {"-rdevice", "dx11"}},
    };
    placeDllInBottle();
    for (const auto& [options, words] : cases) {
        // Without this, at(0) below would return the run of the first case again.
        wine.clearInvocations();
        parseLauncherArguments(options);
        // Set again after parsing and checks, so that the starter gets exactly the text of this
        // case.
        context.args.game_options = options;
        context.args.wine_desktop.reset();
        run(*starter());
        const auto arguments = wineRuns().at(0).arguments;
        EXPECT_EQ(arguments.front(), context.file.inject_exe) << "no desktop";
        // With no desktop the first three arguments are the injector, the game folder and the mod
        // folder, so the options start at index 3.
        EXPECT_EQ(std::vector<std::string>(arguments.begin() + 3, arguments.end()), words)
            << '"' << options << '"';
    }
}

TEST_F(StarterWineTest, DownloadedDllIsPlacedInTheBottleWithTheOverrideForTheGame) {
    for (const auto& [game, exe] :
         {std::pair{"zelvor", "eurotrucks2.exe"}, std::pair{"dravik", "amtrucks.exe"}}) {
        wine.clearInvocations();
        // Removing only the bottle's copy makes the second round place the DLL again, from the
        // download that the first round kept.
        fs::remove(bottle / "drive_c/windows/system32/d3dcompiler_47.dll");
        parseLauncherArguments("-64bit", game);
        run(*starter());
        EXPECT_EQ(readFile(context.file.d3dcompiler_47), dllBytes);
        EXPECT_EQ(readFile(bottle / "drive_c/windows/system32/d3dcompiler_47.dll"), dllBytes);
        const auto reg = wineRuns("reg");
        ASSERT_EQ(reg.size(), 1u) << game;
        // The override is written under the game's own executable name, so it applies to that
        // program and not to the whole bottle.
        EXPECT_EQ(reg[0].arguments,
                  (std::vector<std::string>{
                      "reg", "add",
                      std::string("HKCU\\Software\\Wine\\AppDefaults\\") + exe + "\\DllOverrides",
                      "/v", "d3dcompiler_47", "/t", "REG_SZ", "/d", "native", "/f"}));
        EXPECT_EQ(reg[0].environment.at("WINEPREFIX"), bottle.string());
        // The registry run gets the bottle's prefix, but WINEARCH only if `base` already had it,
        // unlike the game's run.
        EXPECT_EQ(reg[0].environment.count("WINEARCH"), base.count("WINEARCH"));
    }
    // The second game found a verified downloaded copy and asked nothing.
    EXPECT_EQ(server.requestCount("/dll/d3dcompiler_47.dll"), 1u);
}

// The DLL's place in the bottle is a link to a file of the user: the link is replaced by the
// DLL, and the user's file is left as it was, bytes and permissions.
TEST_F(StarterWineTest, ADllPlaceThatLinksToAUsersFileIsReplacedNotWrittenThrough) {
    const fs::path userFile = home.root() / "notes.txt";
    std::ofstream(userFile) << "the user's notes\n";
    fs::permissions(userFile, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path dll = bottle / "drive_c/windows/system32/d3dcompiler_47.dll";
    fs::create_symlink(userFile, dll);
    parseLauncherArguments("-64bit");
    run(*starter());
    EXPECT_EQ(readFile(userFile), "the user's notes\n");
    EXPECT_EQ(fs::status(userFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Checking the target's bytes alone would not show whether the link itself was replaced, so
    // the entry is examined as well.
    EXPECT_FALSE(fs::is_symlink(dll));
    EXPECT_EQ(readFile(dll), dllBytes);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dll.parent_path()))
        left.push_back(entry.path().filename().string());
    // Nothing else may be left in the folder, such as a temporary file from the replacement.
    EXPECT_EQ(left, std::vector<std::string>{"d3dcompiler_47.dll"});
}

// A bottle whose system32 leads out of it gets no DLL there, and the start says why.
TEST_F(StarterWineTest, ASystem32OutsideTheBottleIsRefused) {
    const fs::path elsewhere = home.root() / "elsewhere/system32";
    fs::create_directories(elsewhere);
    // The real folder has to go first, because a link cannot be created under a name that is
    // taken.
    fs::remove_all(bottle / "drive_c/windows/system32");
    fs::create_directory_symlink(elsewhere, bottle / "drive_c/windows/system32");
    parseLauncherArguments("-64bit");
    try {
        run(*starter());
        // ADD_FAILURE lets the test go on, where FAIL would return, so the checks after the block
        // still run.
        ADD_FAILURE() << "started";
    } catch (const FatalError& error) {
        EXPECT_NE(std::string(error.what()).find("outside the bottle"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // The refusal comes before the registry change, so no override is left for a DLL that was
    // never placed.
    EXPECT_TRUE(wineRuns("reg").empty());
}

TEST_F(StarterWineTest, OpenGlSkipsTheDllUnlessItIsAskedFor) {
    parseLauncherArguments("-64bit");
    // Changed after parsing because the helper's arguments always ask for dx11.
    context.args.rendering_backend = "gl";
    run(*starter());
    EXPECT_TRUE(wineRuns("reg").empty());
    // Index 6 follows from the full command: explorer, desktop, injector, game folder, mod folder,
    // `-rdevice`, then the backend.
    EXPECT_EQ(wineRuns().at(0).arguments.at(6), "gl");

    context.args.activate_native_d3dcompiler_47 = true;
    run(*starter());
    // Runs of both starts are counted together; the first added none, so this one belongs to the
    // second.
    EXPECT_EQ(wineRuns("reg").size(), 1u);
}

TEST_F(StarterWineTest, ADllOrBridgeWithAnotherDigestIsNeverUsed) {
    // The expected digests still belong to the genuine bytes, so both downloads now fail their
    // check.
    server.serveFile("/dll/d3dcompiler_47.dll", "tampered");
    server.serveFile("/bridge/winediscordipcbridge.exe", "tampered");
    parseLauncherArguments("-64bit");
    try {
        run(*starter());
        FAIL() << "no failure";
    } catch (const FatalError& error) {
        EXPECT_STREQ(error.what(), "Failed to download d3dcompiler_47.dll");
    }
    // With a good DLL in place the second start gets past that step and reaches the bridge, whose
    // failure would otherwise stay hidden behind the first.
    placeDllInBottle();
    context.args.without_wine_discord_ipc_bridge = false;
    try {
        run(*starter());
        FAIL() << "no failure";
    } catch (const FatalError& error) {
        EXPECT_STREQ(error.what(), "Failed to download winediscordipcbridge.exe");
    }
    // Both starts end before any Wine program but the debugger has run, the registry command
    // included.
    EXPECT_TRUE(wineRuns().empty());
    EXPECT_FALSE(fs::exists(bottle / "drive_c/windows/system32/d3dcompiler_47.dll") &&
                 readFile(bottle / "drive_c/windows/system32/d3dcompiler_47.dll") == "tampered");
}

TEST_F(StarterWineTest, BridgeAndExtraProgramsRunBesideTheGameAndAreStoppedAfterIt) {
    const std::string pidFolder = (home.root() / "pids").string();
    // Each program beside the game leaves a file here that holds its process id. It is written
    // under a dot name, which plain `ls` does not list, and then renamed, so the waiting game
    // counts only finished files.
    fs::create_directories(pidFolder);
    // The game waits until everything beside it has started, as a real one takes its time.
    FakeScript script =
        wineAnswers(FakeAnswer{.shellBody = "for i in $(seq 500); do [ $(ls \"" + pidFolder +
                                            "\" | wc -l) -ge 3 ] && break; sleep 0.01; done"});
    // Programs beside the game stay up until they are killed.
    script.when("*.exe", FakeAnswer{.shellBody = "echo $$ > \"" + pidFolder + "/.$$\"; mv \"" +
                                                 pidFolder + "/.$$\" \"" + pidFolder +
                                                 "/$(basename \"$1\")\"; exec sleep 30"});
    // `exec` turns the shell into `sleep` under the same process id, so the recorded number is
    // that of the process to be killed. The game's loop gives up after 500 rounds of 0.01 s, about
    // five seconds, rather than hang.
    wine.rewrite(script);
    parseLauncherArguments("-64bit");
    placeDllInBottle();
    context.args.without_wine_discord_ipc_bridge = false;
    run(*starter({{"/opt/tools/first.exe", "C:\\tools\\second.exe"}, 10}));

    EXPECT_EQ(readFile(context.file.ipcbridge), bridgeBytes);
    // With the bridge on there are two waits: five seconds first, then the ten given with the
    // extra programs.
    EXPECT_TRUE((sleeps == std::vector<std::chrono::milliseconds>{std::chrono::seconds(5),
                                                                  std::chrono::seconds(10)}));
    // Overlapping runs may be recorded in any order.
    std::multiset<std::string> programs;
    for (const auto& run : wineRuns()) {
        programs.insert(run.arguments.front());
    }
    EXPECT_EQ(programs, (std::multiset<std::string>{context.file.ipcbridge, "/opt/tools/first.exe",
                                                    "C:\\tools\\second.exe", "explorer"}));
    std::size_t stopped = 0;
    for (const auto& entry : fs::directory_iterator(pidFolder)) {
        const pid_t pid = std::stoi(readFile(entry.path()));
        // Signal 0 delivers nothing and only asks whether the process exists. A killed child that
        // nobody has waited for would still be found, so this also needs the children to be
        // reaped.
        EXPECT_NE(::kill(pid, 0), 0) << entry.path() << " still runs";
        ++stopped;
    }
    // Bridge and two extras make three; without this count an empty folder would pass the loop
    // unnoticed.
    EXPECT_EQ(stopped, 3u);
}

TEST_F(StarterWineTest, WithoutVerboseTheGameWritesToTheNullDeviceNotAPipe) {
    // The standard output of `readlink` goes into the target file, so it looks at descriptor 2,
    // which it inherits from the fake Wine.
    const std::string target = (home.root() / "stdout-target").string();
    wine.rewrite(wineAnswers(
        FakeAnswer{.shellBody = "readlink /proc/self/fd/2 > \"" + target + "\"; echo lost"}));
    parseLauncherArguments("-64bit");
    placeDllInBottle();
    // The launcher's arguments include `-vv`, so the verbosity has to be taken back here.
    context.args.verbose.reset();
    run(*starter());
    EXPECT_EQ(readFile(target), "/dev/null\n");
    // Neither the echoed word nor the `Wine output:` heading may appear.
    EXPECT_EQ(output, "");
}

TEST_F(StarterWineTest, CommandsThatCannotStartEndTheTool) {
    parseLauncherArguments("-64bit");
    placeDllInBottle();
    // An explicit WINESERVER is used as given, and the error names this path. Once it is erased
    // below, the plain name `wineserver` finds the fake.
    base["WINESERVER"] = (home.root() / "missing/wineserver").string();
    try {
        starter()->kill_active_procs();
        FAIL() << "no failure";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to run wineserver: No such file or directory: " + base["WINESERVER"]);
    }
    auto wineserver = home.fakeProgram("wineserver");
    base.erase("WINESERVER");
    starter()->kill_active_procs();
    EXPECT_EQ(wineserver.invocations().at(0).arguments, std::vector<std::string>{"-k"});
    EXPECT_EQ(wineserver.invocations().at(0).environment.at("WINEPREFIX"), bottle.string());

    // Steam's check passes through the fake, the game's own start does not.
    fs::permissions(wine.path(),
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    base["WINE"] = wine.path().string();
    EXPECT_THROW(run(*starter()), FatalError);
}

TEST_F(StarterWineTest, VirtualDesktopRegistrySettings) {
    parseLauncherArguments("-64bit");
    const std::vector<std::string> wineCommand = {"wine"};
    // Called directly, without a starter. Enabling takes two values: one names the desktop
    // `Default`, the other gives that name its size, 1920x1080 from the parsed arguments.
    set_wine_desktop_registry(context.ctx, base, bottle.string(), wineCommand, true);
    set_wine_desktop_registry(context.ctx, base, bottle.string(), wineCommand, false);
    std::vector<std::vector<std::string>> commands;
    for (const auto& run : wineRuns("reg")) {
        commands.push_back(run.arguments);
        EXPECT_EQ(run.environment.at("WINEDEBUG"), "-all");
    }
    // Disabling deletes the same two values in the same order and leaves the keys themselves in
    // place.
    EXPECT_EQ(
        commands,
        (std::vector<std::vector<std::string>>{
            {"reg", "add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/t", "REG_SZ", "/d",
             "Default", "/f"},
            {"reg", "add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", "Default", "/t",
             "REG_SZ", "/d", "1920x1080", "/f"},
            {"reg", "delete", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/f"},
            {"reg", "delete", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", "Default", "/f"}}));
    EXPECT_NE(log.text().find("** INFO **  Enabling Wine desktop (1920x1080)\n"),
              std::string::npos);
    EXPECT_NE(log.text().find("** INFO **  Disabling Wine desktop\n"), std::string::npos);
}

} // namespace
} // namespace hn::cli
