/*
 * Tests how a running Steam is detected, how it is started and waited for, and how its folders and
 * libraries are found. Fake wine, pgrep and nohup programs stand in for the real ones, placed in a
 * temporary home whose environment is passed to the calls; they record how they were run and
 * answer by script. The wait takes its sleep as a callback, so the fixture can count the seconds
 * and play the user's login by changing the login file's modification time.
 */
#include "steam/SteamClient.h"

#include "cli/CliTestContext.h"
#include "core/FatalError.h"
#include "kit/FakeProgram.h"
#include "kit/TemporaryHome.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using testkit::FakeAnswer;
using testkit::FakeScript;

// Builds a listing in the form of the Wine debugger's "info process", with one process that is not
// Steam ahead of the given one, so looking at the first entry alone would not be enough.
std::string processList(const std::string& executable) {
    return "Id       Threads  Executable\n"
           "0000002c 3        'C:\\windows\\system32\\services.exe'\n"
           "00000038 12       '" +
           executable + "'\n";
}

// Steam is started without waiting for it, so its record may still be on the way. The bound
// only ends a broken run: a busy machine may take seconds to start the fake.
std::vector<testkit::Invocation> awaitInvocations(const testkit::FakeProgram& program) {
    // 6000 rounds of 10 ms make a limit of about 60 seconds. If nothing was recorded by then the
    // list is empty, and the at(0) of the caller throws.
    for (int i = 0; i < 6000 && program.invocationCount() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return program.invocations();
}

// A failed ASSERT leaves only this helper, not the test that called it; the test goes on, already
// marked as failed.
void setMtime(const std::string& path, time_t seconds) {
    ASSERT_TRUE(test::setMtime(path, seconds)) << path;
}

TEST(SteamProcessListTest, OnlyAnExecutableEndingInSteamExeCountsAsSteam) {
    // Names are taken from between the quotes, with either line ending; the empty line and the one
    // without quotes add nothing.
    EXPECT_EQ(windowsProcessNames("0000002c 3 'C:\\a\\b.exe'\r\n00000038 1 'x.exe'\n\n"
                                  "no quote here\n"),
              (std::vector<std::string>{"C:\\a\\b.exe", "x.exe"}));

    testkit::TemporaryHome home;
    const struct {
        std::string executable;
        // The path's case must not matter, and steamwebhelper.exe must not count even though its
        // name begins with steam and it lies in Steam's folder.
        bool steam;
    } cases[] = {
        {"C:\\Program Files (x86)\\Steam\\steam.exe", true},
        {"C:\\PROGRAM FILES (X86)\\STEAM\\STEAM.EXE", true},
        {"C:\\Program Files (x86)\\Steam\\bin\\cef\\cef.win7x64\\steamwebhelper.exe", false},
        {"C:\\windows\\explorer.exe", false},
    };
    for (const auto& c : cases) {
        home.fakeProgram("wine", FakeScript::printing(processList(c.executable)));
        EXPECT_EQ(check_steam_process(false, {"wine"}, home.fullEnvironment()), c.steam)
            << c.executable;
    }
}

TEST(SteamProcessListTest, AProcessListThatCannotBeHadEndsTheTool) {
    testkit::TemporaryHome home;
    // The fake ends with status 1, and what it printed becomes the end of the error message.
    auto wine =
        home.fakeProgram("wine", FakeScript::printing("wine: could not load kernel32.dll\n", 1));
    try {
        check_steam_process(false, {"wine"}, home.fullEnvironment());
        FAIL() << "no failure";
    } catch (const FatalError& error) {
        EXPECT_STREQ(error.what(),
                     "Failed to get Wine process list: wine: could not load kernel32.dll\n");
    }
    // Asked once more, and no further.
    EXPECT_EQ(wine.invocationCount(), 2u);
    try {
        // Here the program cannot be started at all, so the message carries the system's reason
        // instead of a program's output.
        check_steam_process(false, {(home.root() / "no-wine").string()}, home.fullEnvironment());
        FAIL() << "no failure";
    } catch (const FatalError& error) {
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos);
    }
}

// Wine's server drops a program that starts in the instant the server ends: on a cold start the
// debugger starts just as reg, the prefix's only program, ends. Asked again, it answers.
TEST(SteamProcessListTest, AListingDroppedByAnEndingWineServerIsAskedOnceMore) {
    const struct {
        std::string secondList;
        bool steam;
    } cases[] = {
        {processList("C:\\Program Files (x86)\\Steam\\steam.exe"), true},
        {processList("C:\\windows\\explorer.exe"), false},
    };
    for (const auto& c : cases) {
        // A new home for each case also means that the marker file does not exist yet, which the
        // script needs to recognise its first run.
        testkit::TemporaryHome home;
        const std::string dropped = (home.root() / "dropped").string();
        const std::string list = (home.root() / "list").string();
        std::ofstream(list) << c.secondList;
        // The first run finds no marker, creates it, prints the connection error and exits with 1.
        // The second run finds the marker and prints the list, so the result can only come from
        // the repeated question.
        auto wine = home.fakeProgram(
            "wine", FakeScript::running("if [ ! -e '" + dropped + "' ]; then : > '" + dropped +
                                        "'; echo 'wine client error:0: recvmsg: Connection reset "
                                        "by peer' >&2; exit 1; fi; cat '" +
                                        list + "'"));
        EXPECT_EQ(check_steam_process(false, {"wine"}, home.fullEnvironment()), c.steam)
            << c.secondList;
        // The second request must be the same as the first, and a clear answer must not lead to a
        // third.
        ASSERT_EQ(wine.invocationCount(), 2u);
        for (const auto& run : wine.invocations())
            EXPECT_EQ(run.arguments,
                      (std::vector<std::string>{"winedbg", "--command", "info process"}));
    }
}

TEST(SteamProcessListTest, NativeSteamIsAskedOfPgrep) {
    testkit::TemporaryHome home;
    // pgrep exits with 0 when a process matched and with 1 when none did; the exit status alone
    // decides the answer here.
    auto pgrep = home.fakeProgram("pgrep", FakeScript::exitingWith(0));
    EXPECT_TRUE(check_steam_process(true, {}, home.fullEnvironment()));
    const auto arguments = pgrep.invocations().at(0).arguments;
    // The value after -u is the user, which depends on who runs the test, so only its place is
    // checked. With -x the whole name has to match, which keeps names that merely contain steam
    // out.
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[0], "-u");
    EXPECT_EQ(arguments[2], "-x");
    EXPECT_EQ(arguments[3], "steam");
    pgrep.rewrite(FakeScript::exitingWith(1));
    EXPECT_FALSE(check_steam_process(true, {}, home.fullEnvironment()));
}

// Steam inside a prefix, with a fake Wine and a clock that only counts.
class SteamStartTest : public ::testing::Test {
protected:
    // Steam's folder lies inside the prefix. The login file starts with the time 1000, so that a
    // later change to 2000 is seen as a login.
    SteamStartTest() {
        steamdir = (home.root() / "prefix/drive_c/Steam").string();
        context.args.wine_steam_dir = steamdir;
        loginFile = steamdir + "/config/loginusers.vdf";
        fs::create_directories(steamdir + "/config");
        writeLoginFile();
        setMtime(loginFile, 1000);
        env = home.fullEnvironment();
        env["WINEPREFIX"] = (home.root() / "prefix").string();
    }

    void writeLoginFile() const { std::ofstream(loginFile) << "\"users\" {}\n"; }

    // Calls wait_for_steam with a sleep that returns at once instead of waiting. Each call adds up
    // the time asked for, runs eachSecond if it is set, and then raises the counter; when that
    // reaches loginAfter, the login file gets a newer time. Standard output is captured because
    // the countdown is written there.
    std::optional<std::string> waitForSteam(bool proton = false) {
        ::testing::internal::CaptureStdout();
        auto result = wait_for_steam(context.ctx, proton, {loginFile}, {"wine"}, env,
                                     [this](std::chrono::milliseconds duration) {
                                         slept += duration;
                                         if (eachSecond)
                                             eachSecond();
                                         if (++sleeps == loginAfter) {
                                             setMtime(loginFile, 2000);
                                         }
                                     });
        output = ::testing::internal::GetCapturedStdout();
        return result;
    }

    testkit::TemporaryHome home;
    test::CliTestContext context;
    test::LogCapture log;
    Environment env;
    std::string steamdir;
    std::string loginFile;
    std::string output;
    // Goes on counting over several waits in one test, so a test that loops has to set it back to
    // 0.
    int sleeps = 0;
    // The counter is compared after being raised and so starts at 1; -1 is never reached and means
    // that nobody logs in.
    int loginAfter = -1;
    std::chrono::milliseconds slept{0};
    std::function<void()> eachSecond;
};

TEST_F(SteamStartTest, RunningSteamIsLeftAlone) {
    auto wine = home.fakeProgram("wine", FakeScript::printing(processList("C:\\Steam\\steam.exe")));
    auto nohup = home.fakeProgram("nohup");
    // Takes Steam's folder and the login file away as well, since both lie in the prefix. With
    // Steam already running, the answer must not depend on them.
    fs::remove_all(env["WINEPREFIX"]);
    // No value means that nothing had to be started; after a start, the Steam folder is returned
    // instead.
    EXPECT_EQ(waitForSteam(), std::nullopt);
    EXPECT_EQ(nohup.invocationCount(), 0u);
    EXPECT_EQ(sleeps, 0);
    EXPECT_EQ(output, "");
    EXPECT_NE(log.text().find("** DEBUG **  Steam is running\n"), std::string::npos);
    const auto run = wine.invocations().at(0);
    EXPECT_EQ(run.arguments, (std::vector<std::string>{"winedbg", "--command", "info process"}));
    // An empty override switches a DLL off in Wine; without its X11 driver the debugger opens no
    // window.
    EXPECT_EQ(run.environment.at("WINEDLLOVERRIDES"), "winex11.drv=");
    EXPECT_TRUE(fs::is_directory(env["WINEPREFIX"])); // the debugger gets its prefix
}

TEST_F(SteamStartTest, StartsSteamThroughNohupAndStopsCountingAtTheLogin) {
    home.fakeProgram("wine", FakeScript::printing(processList("C:\\windows\\explorer.exe")));
    auto nohup = home.fakeProgram("nohup");
    // The countdown begins at 99, so the five sleeps belong to 99, 98, 97, 96 and 95. The login is
    // noticed after the fifth, and 94 must not be printed.
    loginAfter = 5;
    EXPECT_EQ(waitForSteam(), steamdir);
    const auto run = awaitInvocations(nohup).at(0);
    EXPECT_EQ(run.arguments,
              (std::vector<std::string>{"wine", steamdir + "/steam.exe", "-no-cef-sandbox"}));
    EXPECT_EQ(run.environment.at("WINEPREFIX"), env["WINEPREFIX"]);
    EXPECT_EQ(output.find("\rWaiting 99 seconds for steam to start up. "), 0u);
    // At the end the countdown's line is overwritten with 70 blanks, so that later output does not
    // mix with its remains.
    EXPECT_NE(
        output.find("\rWaiting 95 seconds for steam to start up. \r" + std::string(70, ' ') + "\n"),
        std::string::npos);
    EXPECT_EQ(output.find("Waiting 94"), std::string::npos);
    EXPECT_EQ(slept, std::chrono::seconds(5));
    EXPECT_NE(log.text().find("** INFO **  Starting Steam...\n"), std::string::npos);
    EXPECT_NE(log.text().find("Steam should now be up and running and the user logged in."),
              std::string::npos);
}

// Wine started just as the prefix's server ends is dropped by it and fails at once: that start
// is made once more. A start that ends well (Steam's own restart) or a second failure is not.
TEST_F(SteamStartTest, AStartThatFailsAtOnceIsMadeOnceMore) {
    // The last number is how many times nohup must have been run. Only Wine's Steam with a failing
    // first start gets a second one; the third row fails twice and still stops at two, and the
    // fourth shows that a native Steam is not started again.
    const struct {
        bool proton;
        int firstStatus;
        int laterStatus;
        std::size_t starts;
    } cases[] = {{false, 1, 0, 2}, {false, 0, 0, 1}, {false, 1, 1, 2}, {true, 1, 0, 1}};
    home.fakeProgram("wine", FakeScript::printing(processList("C:\\windows\\explorer.exe")));
    home.fakeProgram("pgrep", FakeScript::exitingWith(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.proton << " " << c.firstStatus << " " << c.laterStatus);
        const std::string count = (home.root() / "starts").string();
        const std::string ended = (home.root() / "first start ended").string();
        // Both files outlast a row, and a count left over would make the next row's first start
        // look like a later one.
        fs::remove(count);
        fs::remove(ended);
        // The script keeps the number of starts in a file, where a missing file counts as 0. Start
        // 1 creates the marker and exits with firstStatus; later starts exit with laterStatus.
        auto nohup = home.fakeProgram(
            "nohup", FakeScript::running("n=$(($(cat '" + count +
                                         "' 2>/dev/null || echo 0) + 1)); echo $n > '" + count +
                                         "'; if [ $n = 1 ]; then : > '" + ended + "'; exit " +
                                         std::to_string(c.firstStatus) + "; fi; exit " +
                                         std::to_string(c.laterStatus)));
        sleeps = 0;
        // Each counted second lets the starts so far really end; Steam logs in on the third.
        eachSecond = [&] {
            // 2000 rounds of 10 ms limit this to about 20 seconds. The first start runs on its
            // own, so its end has to be awaited for real although the counted seconds take no
            // time.
            for (int i = 0; i < 2000 && !fs::exists(ended); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The counter is raised only after eachSecond has run, so it is still 0 in the first
            // counted second. The wait for all expected starts therefore begins in the second one.
            for (int i = 0; i < 2000 && sleeps > 0 && nohup.invocationCount() < c.starts; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The script writes its marker just before it exits, so a little real time is needed
            // for the process to be gone as well.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        };
        loginAfter = 3;
        // The row before left the time at 2000; without going back, setting it to 2000 again would
        // be no change and no login would be seen.
        setMtime(loginFile, 1000);
        EXPECT_EQ(waitForSteam(c.proton), steamdir);
        EXPECT_EQ(sleeps, 3);
        const auto runs = nohup.invocations();
        // Checks the exact number, so a start too many fails as well as a missing one.
        ASSERT_EQ(runs.size(), c.starts);
        const std::vector<std::string> command =
            c.proton ? std::vector<std::string>{"steam"}
                     : std::vector<std::string>{"wine", steamdir + "/steam.exe", "-no-cef-sandbox"};
        for (const auto& run : runs)
            EXPECT_EQ(run.arguments, command);
    }
}

TEST_F(SteamStartTest, CountdownRunsOutAndTheStartGoesOn) {
    // Status 1 says that no Steam is running, and loginAfter keeps its -1, so only the end of the
    // countdown can stop the wait.
    home.fakeProgram("pgrep", FakeScript::exitingWith(1));
    home.fakeProgram("nohup");
    context.args.native_steam_dir = "auto";
    // Running out of time is no error: the folder is returned just as after a login. For a native
    // Steam, "auto" resolves to the Steam folder under XDG_DATA_HOME.
    EXPECT_EQ(waitForSteam(true), context.dir.XDG_DATA_HOME + "/Steam");
    EXPECT_EQ(sleeps, 99);
    // The last step says "1 second", without the plural s.
    EXPECT_NE(output.find("\rWaiting 2 seconds for steam to start up. \rWaiting 1 second for "
                          "steam to start up. \r" +
                          std::string(70, ' ') + "\n"),
              std::string::npos);
    EXPECT_NE(log.text().find("** DEBUG **  Steam should be up now.\n"), std::string::npos);
}

TEST(SteamFoldersTest, MostRecentLoginFileNamesTheSteamFolder) {
    testkit::TemporaryDirectory folder;
    test::LogCapture log;
    const std::vector<std::string> missing = {(folder.path() / "a/config/loginusers.vdf").string(),
                                              (folder.path() / "b/config/loginusers.vdf").string()};
    EXPECT_EQ(find_most_recent_steamdir(missing), std::nullopt);
    EXPECT_NE(log.text().find("** WARNING **  Could not find steam installation in one of these "
                              "directories:\n" +
                              missing[0] + "\n" + missing[1] + "\n"),
              std::string::npos);

    const std::vector<std::string> files = {
        folder.writeFile("a/config/loginusers.vdf", "").string(),
        folder.writeFile("b/config/loginusers.vdf", "").string(),
        folder.writeFile("c/config/loginusers.vdf", "").string()};
    setMtime(files[0], 100);
    setMtime(files[1], 300);
    setMtime(files[2], 300);
    // b and c share the newest time, 300, and the one listed first wins. The answer is the folder
    // above config, not the login file itself.
    EXPECT_EQ(find_most_recent_steamdir(files), (folder.path() / "b").string());
    // A file that does not exist gets the time 0 instead of an error, which makes it older than
    // the real ones here.
    EXPECT_EQ(get_mtime({files[0], files[0] + ".missing"}), (std::vector<double>{100.0, 0.0}));
}

// A library list up to 16 MiB is read; a larger one is no library list, and only Steam's own
// folder is left.
TEST(SteamFoldersTest, ALibraryListIsReadUpToItsBound) {
    testkit::TemporaryDirectory folder;
    const std::string steam = folder.path().string();
    const std::string library = "\t\"path\"\t\t\"/games/steam\"\n";
    // Pads the entry with newlines to exactly 16 MiB, which is 16777216 bytes; the one newline
    // added further down then goes over the bound.
    const std::string largest = library + std::string((16u << 20) - library.size(), '\n');
    folder.writeFile("steamapps/libraryfolders.vdf", largest);
    EXPECT_EQ(get_steam_library_dirs(steam), (std::vector<std::string>{steam, "/games/steam"}));
    folder.writeFile("steamapps/libraryfolders.vdf", largest + "\n");
    EXPECT_EQ(get_steam_library_dirs(steam), std::vector<std::string>{steam});
}

TEST(SteamFoldersTest, LibraryFoldersFromBothLayouts) {
    testkit::TemporaryDirectory folder;
    const std::string steam = folder.path().string();
    // Without a library list, Steam's own folder is still returned, and it stays the first entry
    // in the cases below.
    EXPECT_EQ(get_steam_library_dirs(steam), std::vector<std::string>{steam});
    // The older layout maps a number straight to a path. TimeNextStatsReport has the same shape,
    // but its value must not be taken for a folder.
    folder.writeFile("SteamApps/libraryfolders.vdf", "\"LibraryFolders\"\n{\n"
                                                     "\t\"TimeNextStatsReport\"\t\t\"1234\"\n"
                                                     "\t\"1\"\t\t\"/old/library\"\n}\n");
    EXPECT_EQ(get_steam_library_dirs(steam), (std::vector<std::string>{steam, "/old/library"}));
    // Both spellings of the folder now exist, and the lowercase one is used alone: /old/library is
    // gone from the result. Of the entries in block 0 only the first counts, as a label is no
    // path, a relative path is not accepted, and neither is a line with a second quoted value.
    folder.writeFile("steamapps/libraryfolders.vdf",
                     "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n"
                     "\t\t\"path\"\t\t\"/games/steam\"\n"
                     "\t\t\"label\"\t\t\"/not/a/library\"\n"
                     "\t\t\"path\"\t\t\"relative\"\n"
                     "\t\t\"path\"\t\t\"/odd\" \"/extra\"\n"
                     "\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/more\"\n\t}\n}\n");
    EXPECT_EQ(get_steam_library_dirs(steam),
              (std::vector<std::string>{steam, "/games/steam", "/mnt/more"}));
}

} // namespace
} // namespace hn::cli
