/*
 * Checks the command line parser against whole argument lists. Each list goes through parse(),
 * which fills Args with defaults, lets the parser overwrite them and notes whether help was asked
 * for. Malformed lists raise UsageError, whose exact text usageError() hands to the tables of
 * expected messages. The last tests compare the generated help text and the Proton version list,
 * whose order and column widths are part of the expected output.
 */
#include "args/CommandLine.h"

#include "cli/CliTestSupport.h"
#include "core/FatalError.h"

#include <functional>
#include <gtest/gtest.h>

namespace hn::cli {
namespace {

struct Parsed {
    Args args;
    bool help = false;
};

// Defaults go in first because the parser writes only the options it meets; applied afterwards,
// they could replace given values. The parser returns false when help ended the parse, hence the
// negation.
Parsed parse(const std::vector<std::string>& arguments) {
    test::Tables tables;
    Parsed parsed;
    applyDefaults(parsed.args, tables.appid, tables.file);
    parsed.help = !create_arg_parser(tables.appid).parse(arguments, parsed.args);
    return parsed;
}

// Returns the message of a UsageError, or "(accepted)" if parsing ended normally, which includes a
// request for help. Other exceptions pass through and fail the test.
std::string usageError(const std::vector<std::string>& arguments) {
    try {
        parse(arguments);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "(accepted)";
}

TEST(CommandLine, LauncherArgumentListGivesItsSettings) {
    const Parsed parsed =
        parse({"-w", "-x", "/b/Bottle", "-g", "/b/game", "-m", "/a/mods", "-r", "dx11", "-vv",
               "--without-wine-discord-ipc-bridge", "--wine-desktop", "1920x1080",
               "--game-options=-nointro -64bit", "start", "dravik"});
    const Args& a = parsed.args;
    EXPECT_TRUE(a.wine);
    EXPECT_FALSE(a.proton);
    EXPECT_EQ(a.prefixdir, "/b/Bottle");
    EXPECT_EQ(a.gamedir, "/b/game");
    EXPECT_EQ(a.moddir, "/a/mods");
    EXPECT_EQ(a.rendering_backend, "dx11");
    EXPECT_EQ(a.verbose, 2);
    EXPECT_TRUE(a.without_wine_discord_ipc_bridge);
    EXPECT_EQ(a.wine_desktop, "1920x1080");
    EXPECT_EQ(a.game_options, "-nointro -64bit");
    EXPECT_EQ(a.action, "start");
    EXPECT_EQ(a.game, "dravik");
    // Untouched options keep their defaults, "not given" included.
    EXPECT_FALSE(a.logfile.has_value());
    // An optional flag keeps "not given" apart from an explicit false, so the absence itself is
    // checked.
    EXPECT_FALSE(a.disable_steamruntime.has_value());
    EXPECT_EQ(a.native_steam_dir, "auto");
    EXPECT_EQ(a.download_throttle, -1);
    EXPECT_EQ(a.proton_appid, "2348590");
}

TEST(CommandLine, NoArgumentsGiveDefaults) {
    const Args a = parse({}).args;
    EXPECT_EQ(a.action, "updateandstart");
    EXPECT_EQ(a.game, "zelvor");
    // Without any -v the count is absent, not zero.
    EXPECT_FALSE(a.verbose.has_value());
    EXPECT_EQ(a.configfile, "/home/u/.config/haulnet-cli/haulnet-cli.conf");
}

// One accepted spelling: the arguments, a predicate on the resulting settings, and a label that is
// printed if the predicate fails.
struct Case {
    std::vector<std::string> arguments;
    std::function<bool(const Args&)> holds;
    const char* what;
};

TEST(CommandLine, SpellingsTheUsersRelyOn) {
    // A prefix works as long as it fits one option: "--gamed" fits only --gamedir, while "--game"
    // would also fit --game-options. In a cluster, letters are read as flags until one takes a
    // value, which gets the rest: "-vx/My Bottle" counts one -v and sets the prefix to "/My
    // Bottle". A separate value may start with a dash if it is a negative number or contains a
    // blank.
    const std::vector<Case> cases = {
        {{"--gamed", "/g"}, [](const Args& a) { return a.gamedir == "/g"; }, "unique prefix"},
        {{"--gamedir=/g"}, [](const Args& a) { return a.gamedir == "/g"; }, "attached with ="},
        {{"--gamed=/g"}, [](const Args& a) { return a.gamedir == "/g"; }, "prefix with ="},
        {{"-g/g"}, [](const Args& a) { return a.gamedir == "/g"; }, "-xVALUE"},
        {{"-g", "/a", "-g", "/b"}, [](const Args& a) { return a.gamedir == "/b"; }, "last wins"},
        {{"-vw"}, [](const Args& a) { return a.verbose == 1 && a.wine; }, "cluster"},
        {{"-vvv"}, [](const Args& a) { return a.verbose == 3; }, "counted cluster"},
        {{"-v", "--verbose", "-v"}, [](const Args& a) { return a.verbose == 3; }, "counted"},
        {{"--game-options", "-nointro -64bit"},
         [](const Args& a) { return a.game_options == "-nointro -64bit"; },
         "value with a blank"},
        {{"--game-options=-64bit"},
         [](const Args& a) { return a.game_options == "-64bit"; },
         "single option attached"},
        {{"--download-throttle", "-5"},
         [](const Args& a) { return a.download_throttle == -5; },
         "negative number value"},
        {{"--", "kill", "ats"},
         [](const Args& a) { return a.action == "kill" && a.game == "ats"; },
         "-- ends options"},
        {{"kill", "-v"},
         [](const Args& a) { return a.action == "kill" && a.verbose == 1; },
         "option after positional"},
        {{"--game-options="}, [](const Args& a) { return a.game_options == ""; }, "empty value"},
        {{"-i", "7.0"}, [](const Args& a) { return a.proton_appid == "7.0"; }, "parser keeps name"},
        // An argument that names an option is one, blanks in its value or not.
        {{"--game-opt=-nointro -64bit"},
         [](const Args& a) { return a.game_options == "-nointro -64bit"; },
         "prefix with = and a value with a blank"},
        {{"-x/home/u/My Bottle"},
         [](const Args& a) { return a.prefixdir == "/home/u/My Bottle"; },
         "-xVALUE with a blank"},
        {{"-vx/My Bottle"},
         [](const Args& a) { return a.verbose == 1 && a.prefixdir == "/My Bottle"; },
         "cluster ending in -xVALUE with a blank"},
        // After an option that needs a value, a dash text with a blank is that value.
        {{"-g", "-x/My Games"}, [](const Args& a) { return a.gamedir == "-x/My Games"; },
         "dash value with a blank after an option"},
        {{"-l", ""}, [](const Args& a) { return a.logfile == ""; }, "empty value given apart"},
    };
    for (const auto& c : cases) {
        // None of these lists may be rejected; a UsageError would escape here and end the test
        // before the remaining cases.
        EXPECT_TRUE(c.holds(parse(c.arguments).args)) << c.what;
    }
}

// The choices appear in the message in this fixed order, so a new action has to be added here at
// the same position.
const std::string actionChoices = "(choose from 'start', 'update', 'downgrade', "
                                  "'updateandstart', 'ustart', 'downgradeandstart', 'dstart', "
                                  "'kill')";
const std::string gameChoices = "(choose from 'zelvor', 'ets2', 'dravik', 'ats')";

TEST(CommandLine, MalformedCommandLines) {
    // "-64bit" has no blank and is no number, so it is taken for an option and --game-options is
    // left without its value; the attached form with "=" avoids this. In "-vq" the rest of the
    // cluster names no option, so the message blames -v and quotes "q". For "-v=2" the quoted rest
    // is "2", without the equals sign. An integer that overflows gets the same message as a word.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--gamedir"}, "argument -g/--gamedir: expected one argument"},
        {{"--game", "x"}, "ambiguous option: --game could match --gamedir, --game-options"},
        {{"--game-options", "-64bit"}, "argument --game-options: expected one argument"},
        {{"-g", "--"}, "argument -g/--gamedir: expected one argument"},
        {{"--nope"}, "unrecognized arguments: --nope"},
        {{"start", "zelvor", "extra"}, "unrecognized arguments: extra"},
        {{"play"}, "argument action: invalid choice: 'play' " + actionChoices},
        {{"start", "ets3"}, "argument game: invalid choice: 'ets3' " + gameChoices},
        {{"-r", "vulkan"},
         "argument -r/--rendering-backend: invalid choice: 'vulkan' (choose "
         "from 'auto', 'dx11', 'gl')"},
        {{"--download-throttle", "fast"},
         "argument --download-throttle: invalid int value: 'fast'"},
        {{"--download-throttle", "99999999999999999999"},
         "argument --download-throttle: invalid int value: '99999999999999999999'"},
        {{"--wine=yes"}, "argument -w/--wine: ignored explicit argument 'yes'"},
        {{"-vq"}, "argument -v/--verbose: ignored explicit argument 'q'"},
        {{"-v=2"}, "argument -v/--verbose: ignored explicit argument '2'"},
        // A dash text with a blank that names no option is a positional.
        {{"-q x"}, "argument action: invalid choice: '-q x' " + actionChoices},
        // A long option with "=" stays an option where a value is expected.
        {{"-g", "--game-opt=-a b"}, "argument -g/--gamedir: expected one argument"},
        {{"-g", "-x=/a b"}, "argument -g/--gamedir: expected one argument"},
    };
    for (const auto& [arguments, message] : cases) {
        EXPECT_EQ(usageError(arguments), message) << arguments.front();
    }
}

// The help ends the parse where it stands: what comes before it is still read, and its
// errors win; what comes after it is not looked at (but ambiguous names are found first).
TEST(CommandLine, HelpEndsParsingWhereItStands) {
    // Unknown options and surplus positionals are only reported once the whole line has been read,
    // so "--nope" before -h still leads to help. In "-hg" followed by "/g" the cluster is
    // complete, and help wins.
    const std::vector<std::vector<std::string>> helpCases = {
        {"-h", "-r", "vulkan"},
        {"-h", "start", "bogus"},
        {"-vh", "--download-throttle", "fast"},
        {"-hg", "/g"},
        {"--nope", "-h"},
        {"start", "zelvor", "extra", "-h"},
    };
    for (const auto& arguments : helpCases) {
        EXPECT_TRUE(parse(arguments).help) << arguments.front() << " " << arguments.back();
    }
    // These errors arise before -h takes effect. A choice is checked as soon as it is read, and
    // --gamedir does not accept -h as its value. "-hg" fails without a following value, although
    // the same cluster with "/g" after it gives help.
    const std::vector<std::pair<std::vector<std::string>, std::string>> errorCases = {
        {{"start", "bogus", "-h"}, "argument game: invalid choice: 'bogus' " + gameChoices},
        {{"bogus", "-h"}, "argument action: invalid choice: 'bogus' " + actionChoices},
        {{"-r", "vulkan", "-h"},
         "argument -r/--rendering-backend: invalid choice: 'vulkan' (choose "
         "from 'auto', 'dx11', 'gl')"},
        {{"--gamedir", "-h"}, "argument -g/--gamedir: expected one argument"},
        {{"-hZ"}, "argument -h/--help: ignored explicit argument 'Z'"},
        {{"-hg"}, "argument -g/--gamedir: expected one argument"},
        {{"-h", "--game=x"}, "ambiguous option: --game=x could match --gamedir, --game-options"},
    };
    for (const auto& [arguments, message] : errorCases) {
        EXPECT_EQ(usageError(arguments), message) << arguments.front() << " " << arguments.back();
    }
}

TEST(CommandLine, HelpIsAskedAndListsGroupsAndProtonVersions) {
    // Help can be shortened like other long options, as "--he" fits only --help.
    EXPECT_TRUE(parse({"--he"}).help);
    EXPECT_TRUE(parse({"-h", "--nope"}).help);

    test::Tables tables;
    const std::string help = create_arg_parser(tables.appid).help();
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with the usage line.
    EXPECT_EQ(help.rfind("usage: haulnet-cli ", 0), 0u);
    EXPECT_NE(help.find("\nA simple launcher for Haulnet to play ATS or ETS2 in multiplayer.\n"),
              std::string::npos);
    // Names are padded to the longest one in their group, so the colons line up: 17 characters for
    // downgradeandstart here, 6 for zelvor in the game list. A longer name would shift every line
    // of its group.
    EXPECT_NE(help.find("\naction:\n  choose an action\n    start             : start game\n"
                        "    update            : update/install latest game\n"),
              std::string::npos);
    EXPECT_NE(help.find("    kill              : kill running processes in the same Wine "
                        "prefix\n"),
              std::string::npos);
    EXPECT_NE(help.find("\ngame:\n  choose a game\n    zelvor : ETS2 multiplayer\n"
                        "    ets2   : ETS2 singleplayer\n"),
              std::string::npos);
    // The options follow the table's order.
    EXPECT_LT(help.find("--beta"), help.find("--configfile"));
    EXPECT_LT(help.find("--without-wine-discord-ipc-bridge"), help.find("--version"));
    // Cuts as many characters off the end as the Proton list has, which shows that the list closes
    // the help with nothing after it.
    EXPECT_EQ(help.substr(help.size() - gen_proton_appid_list(tables.appid).size()),
              gen_proton_appid_list(tables.appid));
}

TEST(CommandLine, ProtonListFollowsTheFileOrder) {
    // The ordered JSON type keeps the keys as written. The default nlohmann type sorts them as
    // text, which would put "10.0" before "5.13" and "9.0" last.
    AppId appid;
    appid.proton = nlohmann::ordered_json::parse(
        R"({"9.0": 123, "default": "5.13", "5.13": 1420170, "10.0": 7})");
    // The "default" entry gets no line of its own, wherever it stands; its value "5.13" decides
    // which version is marked. Versions are padded on the right and ids on the left, to a width of
    // ten.
    EXPECT_EQ(gen_proton_appid_list(appid), "Proton AppID list:\n"
                                            "    Proton 9.0          :        123\n"
                                            "    Proton 5.13         :    1420170 (Default)\n"
                                            "    Proton 10.0         :          7\n");
}

} // namespace
} // namespace hn::cli
