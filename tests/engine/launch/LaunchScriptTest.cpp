/*
 * Compares rendered launch scripts, character for character, with expected texts assembled from a
 * shared head, a block that stops the bottle where the mode asks for it, and a shared tail.
 * Quoting is tested separately, because paths, variable values and arguments all reach the script
 * in quoted form. A change to the rendered text, even to a blank line, has to be made in these
 * pieces as well.
 */
#include "engine/launch/LaunchScript.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// The shell expands nothing inside single quotes, so dollar signs, backslashes, double quotes,
// backticks and line breaks can stay as they are. Only a single quote would end the string; it
// becomes '\'', which closes the string, adds an escaped quote and opens the string again.
TEST(LaunchScriptQuote, WrapsInSingleQuotesAndEscapesOnlyQuotes) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"Steam's Bottle", R"('Steam'\''s Bottle')"},
        {"'", R"(''\''')"},
        {R"(a b $HOME \x "q" `c`)", R"('a b $HOME \x "q" `c`')"},
        {"two\nlines", "'two\nlines'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchScript::quote(c.in), c.out) << c.in.toStdString();
    // One opening quote, four characters for the escaped one and one closing quote: 1 + 4 + 1 = 6.
    EXPECT_EQ(LaunchScript::quote("'").size(), 6);
}

// The eleven variables a launch passes, entered out of order on purpose.
QMap<QString, QString> launchEnvironment() {
    // QMap iterates in key order, so the order of insertion cannot reach the script; kTail
    // therefore lists the names alphabetically, from CX_BOTTLE to XDG_DATA_HOME.
    QMap<QString, QString> env;
    env.insert("XDG_DATA_HOME", "/Users/me/Library/Application Support/Haulnet Mac Launcher");
    env.insert("WINESERVER", "/opt/cx/bin/wineserver");
    env.insert("PATH", "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
    env.insert("WINE", "/opt/cx/bin/wine");
    env.insert("CX_BOTTLE", "/b/Steam's Bottle");
    env.insert("WINEPREFIX", "/b/Steam's Bottle");
    env.insert("WINEARCH", "win64");
    env.insert("HAULNET_UNBUFFERED", "1");
    env.insert("WINEMSYNC", "1");
    env.insert("CX_GRAPHICS_BACKEND", "d3dmetal");
    env.insert("WINEDLLOVERRIDES", "gameoverlayrenderer64.dll=d;winecoreaudio.drv=d");
    return env;
}

// The apostrophe in the bottle's path makes the whole-script tests cover quoting in the head, the
// variables and the arguments.
LaunchScript::Inputs inputs(BottleLaunchMode mode) {
    LaunchScript::Inputs in;
    in.mode = mode;
    in.bottle = "/b/Steam's Bottle";
    in.wineServer = "/opt/cx/bin/wineserver";
    in.directory = "/App.app/Contents/Resources/CLI";
    in.cli = "/App.app/Contents/Resources/CLI/haulnet-cli";
    in.arguments = {"ets2", "--prefix", "/b/Steam's Bottle", ""};
    in.environment = launchEnvironment();
    in.statusPath = "/data/Launches/launch-0A1B2C3D-0000-4000-8000-00000000000F.status";
    in.restartMarkerPath = "/data/Profiles/ab12.restart-required";
    return in;
}

// The trap is set before the first step that can exit, so a failed stop or cd still leaves a
// status. It saves $? first, because the next command would overwrite it. A failing stty is
// ignored.
const char* const kHead = R"(#!/bin/zsh
stty rows 30 columns 120 2>/dev/null || true
bottle='/b/Steam'\''s Bottle'
wine_server='/opt/cx/bin/wineserver'
status_file='/data/Launches/launch-0A1B2C3D-0000-4000-8000-00000000000F.status'
trap 'exit_code=$?; printf "%s\n" "$exit_code" > "$status_file"' EXIT
)";

// Assignments in front of a command hold for that command only, and the backslashes join them, the
// program and its arguments into one command. The final exit passes the tool's status on to the
// trap.
const char* const kTail = R"(cd '/App.app/Contents/Resources/CLI' || exit 1

  CX_BOTTLE='/b/Steam'\''s Bottle' \
  CX_GRAPHICS_BACKEND='d3dmetal' \
  HAULNET_UNBUFFERED='1' \
  PATH='/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin' \
  WINE='/opt/cx/bin/wine' \
  WINEARCH='win64' \
  WINEDLLOVERRIDES='gameoverlayrenderer64.dll=d;winecoreaudio.drv=d' \
  WINEMSYNC='1' \
  WINEPREFIX='/b/Steam'\''s Bottle' \
  WINESERVER='/opt/cx/bin/wineserver' \
  XDG_DATA_HOME='/Users/me/Library/Application Support/Haulnet Mac Launcher' \
  '/App.app/Contents/Resources/CLI/haulnet-cli' \
    'ets2' \
    '--prefix' \
    '/b/Steam'\''s Bottle' \
    ''
exit $?)";

// Status 0 from the stop skips the rest of the || chain, 1 makes the arithmetic test true, and
// another one, such as 2, makes it false and reaches exit 1. The marker is removed only after
// that, so a failed stop keeps it; rm -f accepts a marker that is already gone.
const char* const kResetBlock =
    R"(
CX_BOTTLE="$bottle" WINEPREFIX="$bottle" "$wine_server" -k 2>/dev/null || (( $? == 1 )) || exit 1
sleep 8
/bin/rm -f -- '/data/Profiles/ab12.restart-required' || exit 1
)";

TEST(LaunchScriptRender, EachModeGivesItsGoldenText) {
    const QString reuse = QString(kHead) +
                          "\n# Reuse Steam in this bottle. No shutdown and no cold-start delay.\n" +
                          kTail;
    const QString reset = QString(kHead) + kResetBlock + kTail;
    struct Case {
        BottleLaunchMode mode;
        QString golden;
    };
    // Three modes share one text. Only reuseSteam differs, with a comment line in place of the
    // stop, the wait and the removal of the marker.
    const Case cases[] = {{BottleLaunchMode::reuseSteam, reuse},
                          {BottleLaunchMode::coldStart, reset},
                          {BottleLaunchMode::profileChange, reset},
                          {BottleLaunchMode::recovery, reset}};
    for (const Case& c : cases)
        EXPECT_EQ(LaunchScript::render(inputs(c.mode)).toStdString(), c.golden.toStdString())
            << "mode " << c.mode.value();
}

TEST(LaunchScriptRender, WithoutMarkerTheLineAfterSleepIsEmpty) {
    auto in = inputs(BottleLaunchMode::coldStart);
    // Only the rm command goes away and its line break stays, hence the two line breaks after
    // "sleep 8" in the expected text.
    in.restartMarkerPath.reset();
    const QString expected = QString(kHead) +
                             "\nCX_BOTTLE=\"$bottle\" WINEPREFIX=\"$bottle\" \"$wine_server\" "
                             "-k 2>/dev/null || (( $? == 1 )) || exit 1\nsleep 8\n\n" +
                             kTail;
    EXPECT_EQ(LaunchScript::render(in).toStdString(), expected.toStdString());
}

TEST(LaunchScriptRender, WithoutArgumentsTheProgramEndsTheCommand) {
    auto in = inputs(BottleLaunchMode::reuseSteam);
    // The program's line must then end without a backslash, or the shell would join "exit $?" to
    // the command as two more arguments.
    in.arguments.clear();
    in.environment = {{"WINEARCH", "win64"}};
    const QString expected =
        QString(kHead) + "\n# Reuse Steam in this bottle. No shutdown and no cold-start delay.\n"
                         "cd '/App.app/Contents/Resources/CLI' || exit 1\n\n"
                         "  WINEARCH='win64' \\\n"
                         "  '/App.app/Contents/Resources/CLI/haulnet-cli'\n"
                         "exit $?";
    EXPECT_EQ(LaunchScript::render(in).toStdString(), expected.toStdString());
}

} // namespace
} // namespace hn
