/*
 * Pins the environments a launch builds: the table of variables the script hands to the tool, the
 * complete environment of a Wine program, and the one of the shell that runs the script. Results
 * are compared as whole tables, so a variable too many fails a test just as a missing or wrong one
 * does. The expected tables grow from one shared base, to which a case adds its own entries.
 */
#include "engine/launch/LaunchEnvironment.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

using Table = QMap<QString, QString>;

// Copies every key, also one whose value is empty, so a variable that is set but empty stays
// distinct from one that is absent.
Table tableOf(const QProcessEnvironment& env) {
    Table t;
    for (const QString& key : env.keys())
        t.insert(key, env.value(key));
    return t;
}

// Only the launcher's environment and the CLI folder vary; the other inputs are fixed, so a
// difference between two cases comes from these two.
LaunchEnvironment::Inputs inputs(const QProcessEnvironment& launcher,
                                 std::optional<QString> cliDirectory) {
    LaunchEnvironment::Inputs in;
    in.home = "/home/ann";
    in.userName = "ann";
    in.launcher = launcher;
    in.temporaryDirectory = "/var/tmp/ann";
    in.winePath = "/cx/bin/wine";
    in.wineServerPath = "/cx/bin/wineserver";
    in.bottlePath = "/home/ann/Bottles/Steam";
    in.cliDirectory = std::move(cliDirectory);
    in.applicationDataDirectory = "/home/ann/data/Haulnet Mac Launcher";
    return in;
}

// The paths repeat those set in inputs(), with the bottle under both CX_BOTTLE and WINEPREFIX;
// change them in both places together.
const Table kWine = {
    {"PATH", "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"},
    {"WINE", "/cx/bin/wine"},
    {"WINESERVER", "/cx/bin/wineserver"},
    {"CX_BOTTLE", "/home/ann/Bottles/Steam"},
    {"WINEPREFIX", "/home/ann/Bottles/Steam"},
    {"WINEARCH", "win64"},
    {"HAULNET_UNBUFFERED", "1"},
    {"XDG_DATA_HOME", "/home/ann/data/Haulnet Mac Launcher"},
    {"CX_GRAPHICS_BACKEND", "d3dmetal"},
    {"WINEMSYNC", "1"},
    {"WINEDLLOVERRIDES", "gameoverlayrenderer64.dll=d;winecoreaudio.drv=d"},
};

// An entry of more replaces one of the same name in base. Base is taken by value, so kWine itself
// stays as it is.
Table with(Table base, const Table& more) {
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

TEST(LaunchEnvironment, ScriptVariablesAreTheElevenOfTheTool) {
    EXPECT_EQ(LaunchEnvironment::scriptVariables(inputs({}, "/App/CLI")), kWine);
}

TEST(LaunchEnvironment, WineProgramsGetAFreshEnvironment) {
    const Table fixed = with(kWine, {{"HOME", "/home/ann"},
                                     {"USER", "ann"},
                                     {"LOGNAME", "ann"},
                                     {"SHELL", "/bin/zsh"},
                                     {"COMMAND_MODE", "unix2003"},
                                     {"LANG", "C.UTF-8"},
                                     {"LC_ALL", "C.UTF-8"},
                                     {"LC_CTYPE", "C.UTF-8"},
                                     {"TERM", "dumb"},
                                     {"MallocNanoZone", "0"},
                                     {"XPC_FLAGS", "0x0"},
                                     {"XPC_SERVICE_NAME", "0"}});
    // Only the first two of these may come through. SECRET_OF_THE_LAUNCHER must vanish, and
    // WINEMSYNC and LANG must lose to the fixed values "1" and "C.UTF-8".
    QProcessEnvironment busy;
    busy.insert("TMPDIR", "");
    busy.insert("__CF_USER_TEXT_ENCODING", "0x1F6:0x0:0x0");
    busy.insert("SECRET_OF_THE_LAUNCHER", "x");
    busy.insert("WINEMSYNC", "0");
    busy.insert("LANG", "hu_HU.UTF-8");
    struct Case {
        const char* name;
        QProcessEnvironment launcher;
        std::optional<QString> cli;
        Table expected;
    };
    // PWD follows the CLI folder when there is one and falls back to the home folder otherwise:
    // "/App/CLI" in the second case, "/home/ann" in the first.
    const Case cases[] = {
        {"nothing inherited",
         {},
         std::nullopt,
         with(fixed, {{"TMPDIR", "/var/tmp/ann"},
                      {"__CF_USER_TEXT_ENCODING", "0x1F5:0x1D:0x2B"},
                      {"PWD", "/home/ann"}})},
        {"the two inherited values, even empty", busy, "/App/CLI",
         with(fixed,
              {{"TMPDIR", ""}, {"__CF_USER_TEXT_ENCODING", "0x1F6:0x0:0x0"}, {"PWD", "/App/CLI"}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableOf(LaunchEnvironment::processEnvironment(inputs(c.launcher, c.cli))),
                  c.expected)
            << c.name;
}

TEST(LaunchEnvironment, TheScriptProcessInheritsTheLauncherInATerminal) {
    QProcessEnvironment launcher;
    // An inherited TERM is overwritten, whereas KEEP, which the launch knows nothing about, passes
    // through.
    launcher.insert("TERM", "dumb");
    launcher.insert("KEEP", "me");
    EXPECT_EQ(tableOf(LaunchEnvironment::scriptProcessEnvironment(launcher)),
              (Table{{"TERM", "xterm-256color"},
                     {"TERM_PROGRAM", "HaulnetMacLauncher"},
                     {"KEEP", "me"}}));
}

} // namespace
} // namespace hn
