/*
 * Checks how launcher arguments are turned into consistent settings or a fatal message. Action and
 * game names become flags, the early checks pick Proton or Wine and resolve the app id, and the
 * late checks settle desktop size, prefix, Steam folder, game presence and account. The checks
 * work through a Context built from test::Tables and write their results back to its args, so
 * assertions read tables.args after the call. The late checks depend on the flags, so
 * process_actions_gamenames has to run again whenever a test changes the action or the game.
 */
#include "args/ArgChecks.h"

#include "cli/CliTestSupport.h"
#include "core/FatalError.h"
#include "kit/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

// Gives the fatal message of the step, or "(passed)" if there was none, so that one table column
// can state both outcomes.
std::string failure(const std::function<void()>& step) {
    return test::fatalMessageOf(step, "(passed)");
}

TEST(ArgChecks, ActionsAndGamesSetTheirFlags) {
    struct Row {
        const char* action;
        bool start, update, downgrade, kill;
    };
    const Row rows[] = {
        {"start", true, false, false, false},    {"update", false, true, false, false},
        {"downgrade", false, true, true, false}, {"updateandstart", true, true, false, false},
        {"ustart", true, true, false, false},    {"downgradeandstart", true, true, true, false},
        {"dstart", true, true, true, false},     {"kill", false, false, false, true},
    };
    for (const auto& row : rows) {
        Args args;
        args.action = row.action;
        // Starting from true makes a stale value visible: the "update" row expects start and
        // kill_procs to be false, which holds only if the call resets them.
        args.kill_procs = args.start = true; // cleared first
        process_actions_gamenames(args);
        EXPECT_EQ(std::tuple(args.start, args.update, args.downgrade, args.kill_procs),
                  std::tuple(row.start, row.update, row.downgrade, row.kill))
            << row.action;
    }
    struct GameRow {
        const char* game;
        bool ets2, ats, singleplayer;
        const char* key;
    };
    // The names ets2 and ats set the same game flag as zelvor and dravik but add singleplayer, and
    // both names of a pair share one data key.
    const GameRow games[] = {{"zelvor", true, false, false, "ets2"},
                             {"ets2", true, false, true, "ets2"},
                             {"dravik", false, true, false, "ats"},
                             {"ats", false, true, true, "ats"}};
    for (const auto& row : games) {
        Args args;
        args.game = row.game;
        process_actions_gamenames(args);
        EXPECT_EQ(std::tuple(args.ets2, args.ats, args.singleplayer, args.gameDataKey()),
                  std::tuple(row.ets2, row.ats, row.singleplayer, std::string_view(row.key)))
            << row.game;
    }
}

TEST(ArgChecks, EarlyChecksChooseTheRunnerAndResolveTheProtonAppid) {
    struct Row {
        bool proton, wine, isLinux;
        const char* appid;
        const char* failure;
        bool expectProton;
        const char* expectAppid;
    };
    // With neither runner given, Linux gets Proton and other systems get Wine. An id made of
    // digits is kept ("123"), a version is looked up ("7.0" becomes 1887720), and "4.2" has the
    // form of a version but no entry, so it gets a different message from "abc".
    const Row rows[] = {
        {true, true, true, "2348590", "Start/update with Proton (-p) or Wine (-w)?", false, ""},
        {false, false, true, "2348590", "(passed)", true, "2348590"},
        {false, false, false, "2348590", "(passed)", false, "2348590"},
        {false, true, false, "7.0", "(passed)", false, "1887720"},
        {false, true, false, "123", "(passed)", false, "123"},
        {false, true, false, "abc", "Invalid AppId \"abc\"", false, ""},
        {false, true, false, "4.2", "The AppId of Proton \"4.2\" is unknown.", false, ""},
        {false, true, false, "default", "Invalid AppId \"default\"", false, ""},
    };
    for (const auto& row : rows) {
        // Each row needs new tables, because a passing check rewrites the runner flags and the app
        // id in them.
        test::Tables tables;
        test::LogCapture log;
        tables.args.proton = row.proton;
        tables.args.wine = row.wine;
        tables.args.proton_appid = row.appid;
        Context context = tables.context(row.isLinux);
        EXPECT_EQ(failure([&] { check_args_errors_early(context); }), row.failure) << row.appid;
        // The expected columns of a failing row are only fillers, so they are compared after a
        // pass alone.
        if (std::string(row.failure) == "(passed)") {
            EXPECT_EQ(tables.args.proton, row.expectProton);
            EXPECT_NE(tables.args.proton, tables.args.wine);
            EXPECT_EQ(tables.args.proton_appid, row.expectAppid);
        }
    }
}

class LateChecks : public ::testing::Test {
protected:
    // Sets up a valid update under Wine, so that each test changes only what it examines. The game
    // folder is empty, which an update accepts.
    LateChecks() {
        args().wine = true;
        args().action = "update";
        args().account = "driver";
        args().prefixdir = "/bottles/Steam";
        args().gamedir = game.path().string();
        process_actions_gamenames(args());
    }
    Args& args() { return tables.args; }
    // Builds a new Context per call, but the args live in the fixture: whatever one run writes is
    // still there for the next.
    std::string run() {
        Context context = tables.context();
        return failure([&] { check_args_errors(context); });
    }

    test::Tables tables;
    test::LogCapture log;
    testkit::TemporaryDirectory game{"hn-game"};
};

TEST_F(LateChecks, DesktopSizes) {
    // The smallest accepted width is 1024 and the smallest height 720. If either falls short, both
    // are replaced: 2000x700 becomes 1024x768 and does not keep its width. Accepted text is left
    // as typed, plus sign included, and a number too large to convert counts as invalid.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"1920x1080", "(passed)", "1920x1080"},
        {"1024x768", "(passed)", "1024x768"},
        {"800x600", "(passed)", "1024x768"},
        {"2000x700", "(passed)", "1024x768"},
        {"1280x720", "(passed)", "1280x720"},
        {"1024x720", "(passed)", "1024x720"},
        {"1280x719", "(passed)", "1024x768"},
        {"1023x1080", "(passed)", "1024x768"},
        {"1920", "Desktop size (1920) must be \"WIDTHxHEIGHT\" format", ""},
        {"1x2x3", "Desktop size (1x2x3) must be \"WIDTHxHEIGHT\" format", ""},
        {"axb", "Invalid desktop width or height (axb)", ""},
        {"1920x", "Invalid desktop width or height (1920x)", ""},
        {"+1920x1080", "(passed)", "+1920x1080"},
        {"+-1920x1080", "Invalid desktop width or height (+-1920x1080)", ""},
        {"99999999999999999999x1080", "Invalid desktop width or height (99999999999999999999x1080)",
         ""},
    };
    for (const auto& [size, message, result] : cases) {
        args().wine_desktop = size;
        EXPECT_EQ(run(), message) << size;
        if (std::string(message) == "(passed)") {
            EXPECT_EQ(args().wine_desktop, result) << size;
        }
    }
    EXPECT_TRUE(
        log.contains("** INFO **  Desktop size (800x600) is too small, setting size to 1024x768."));
}

TEST_F(LateChecks, SteamIdPrefixAndSteamFolder) {
    args().game = "dravik";
    process_actions_gamenames(args());
    ASSERT_EQ(run(), "(passed)");
    EXPECT_EQ(args().steamid, "270880");
    EXPECT_TRUE(args().check_windows_steam);
    EXPECT_EQ(args().prefixdir, "/bottles/Steam"); // the launcher's bottle stays
    EXPECT_EQ(args().wine_steam_dir, "/bottles/Steam/dosdevices/c:/Program Files (x86)/Steam");
    EXPECT_TRUE(log.contains("** INFO **  AppID/GameID: 270880 (ats)"));

    // A default prefix is shared with Proton's layout.
    args().prefixdir = tables.dir.default_prefixdir("ets2");
    // The previous run filled this in from the old prefix; clearing it lets the next run derive it
    // from the new one.
    args().wine_steam_dir.reset();
    ASSERT_EQ(run(), "(passed)");
    // The game is still dravik here, yet the ets2 default prefix gets its "/pfx" too.
    EXPECT_EQ(args().prefixdir, tables.dir.default_prefixdir("ets2") + "/pfx");

    args().wine = false;
    args().proton = true;
    args().prefixdir = "/p";
    args().wine_steam_dir.reset();
    ASSERT_EQ(run(), "(passed)");
    EXPECT_EQ(args().wine_steam_dir, "/p/pfx/dosdevices/c:/Program Files (x86)/Steam");
}

TEST_F(LateChecks, GameMustExistForStartWithoutUpdate) {
    // A plain start clears the update flag, and only then must the game already be on disk.
    args().action = "start";
    process_actions_gamenames(args());
    EXPECT_EQ(run(), "Game not found in " + game.path().string());
    // Either game's executable satisfies the check.
    game.writeFile("bin/win_x64/amtrucks.exe", "");
    EXPECT_EQ(run(), "(passed)");
}

TEST_F(LateChecks, UpdateNeedsAnAccount) {
    args().account.reset();
    EXPECT_EQ(run(), "Need the steam account name (-n name) to update.");
    EXPECT_TRUE(log.contains("** INFO **  Unable to find logged in steam user automatically."));

    Context context = tables.context();
    // The callback supplies the account name when none was given. It is called without failure(),
    // so a fatal error would end the test.
    check_args_errors(context, [] { return std::optional<std::string>("found"); });
    EXPECT_EQ(args().account, "found");
}

TEST(ArgChecks, DosStyleAbsolutePaths) {
    EXPECT_TRUE(is_dos_style_abspath("C:\\Games"));
    // The shortest accepted form is three characters: a letter, a colon and a backslash.
    EXPECT_TRUE(is_dos_style_abspath("z:\\"));
    EXPECT_FALSE(is_dos_style_abspath("C:"));
    EXPECT_FALSE(is_dos_style_abspath("C:/Games"));
    EXPECT_FALSE(is_dos_style_abspath("1:\\x"));
    EXPECT_FALSE(is_dos_style_abspath("/usr/bin"));
}

} // namespace
} // namespace hn::cli
