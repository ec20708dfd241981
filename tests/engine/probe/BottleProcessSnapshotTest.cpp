/*
 * Checks two steps that lead to a launch decision: parsing winedbg's process list into a set of
 * executable names, and choosing a launch mode from such a set. The first table feeds raw text to
 * the snapshot's constructor, which either yields names or throws. The second builds snapshots
 * straight from names, so its results do not depend on the text format. A last test checks which
 * modes reset the bottle.
 */
#include "engine/probe/BottleProcessSnapshot.h"

#include "engine/probe/BottleLaunchMode.h"
#include "engine/probe/WineProcessProbeError.h"

#include <gtest/gtest.h>
#include <optional>

namespace hn {
namespace {

const QString header = QStringLiteral(" pid      threads  executable (all id:s are in hex)\n");

struct ParseCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QString output;
    std::optional<QSet<QString>> executables; // none: unrecognizedOutput
};

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesTheExecutablesOrRefuses) {
    const auto& c = GetParam();
    if (!c.executables) {
        try {
            // Parsing happens in the constructor, so the error is expected here and not from a
            // later call.
            BottleProcessSnapshot snapshot(c.output);
            FAIL() << "parsed an unrecognized list";
        } catch (const WineProcessProbeError& error) {
            EXPECT_EQ(error.kind(), WineProcessProbeErrorKind::unrecognizedOutput);
        }
        return;
    }
    EXPECT_EQ(BottleProcessSnapshot(c.output).executables(), *c.executables);
}

// Names lose their folder and child marker and are put in lower case, so the two Steam.exe rows
// give one "steam.exe". A path of separators alone still counts, as an empty name. A malformed row
// is skipped while another row parses; in the last case it is the only row, so the whole output is
// refused.
INSTANTIATE_TEST_SUITE_P(
    BottleProcessSnapshot, Parse,
    testing::Values(
        ParseCase{"Empty", "", std::nullopt},
        ParseCase{"HeaderWithoutRows", header + "nothing here\n", std::nullopt},
        ParseCase{"RowsWithoutHeaderWords", "0000000e 3 'steam.exe'\n", std::nullopt},
        ParseCase{"ChildMarkerAndWindowsPath",
                  header + "0000000e 3        'start.exe'\n"
                           "00000020 41       \\_ 'C:\\Program Files (x86)\\Steam\\Steam.exe'\n"
                           "00000024 2        'C:\\Program Files (x86)\\Steam\\Steam.exe'\n",
                  QSet<QString>{"start.exe", "steam.exe"}},
        ParseCase{"CrlfLineEnds",
                  " pid      threads  executable\r\n0000000e 3 'services.exe'\r\n"
                  "=0000001a 2 \\_ 'C:\\windows\\system32\\winedbg.exe' \t\r\n",
                  QSet<QString>{"services.exe", "winedbg.exe"}},
        ParseCase{"TrailingSeparatorAndOnlySeparators",
                  header + "00000010 1 'C:\\games\\bin\\'\n00000011 1 '\\/\\'\n",
                  QSet<QString>{"bin", ""}},
        ParseCase{"TabBeforeTheNumberIsNoRow",
                  header + "\t00000010 1 'eurotrucks2.exe'\n00000011 1 'steam.exe'\n",
                  QSet<QString>{"steam.exe"}},
        ParseCase{"QuoteInsideTheNameIsNoRow",
                  header + "00000010 1 'it's.exe'\n00000011 1 'amtrucks.exe'\n",
                  QSet<QString>{"amtrucks.exe"}},
        ParseCase{"TextAfterTheNameIsNoRow", header + "00000010 1 'a.exe' (x)\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
    const char* name;
    QSet<QString> executables;
    bool compatibilityChanged;
    // None means that no normal launch is possible, as when a game is already running.
    std::optional<BottleLaunchMode> mode;
};

class Mode : public testing::TestWithParam<ModeCase> {};

TEST_P(Mode, FollowsTheRunningProcesses) {
    const auto& c = GetParam();
    auto snapshot = BottleProcessSnapshot::withExecutables(c.executables);
    EXPECT_EQ(BottleLaunchMode::normalLaunch(snapshot, c.compatibilityChanged), c.mode);
}

// A running game rules out a launch whether or not compatibility changed. Otherwise a running
// Steam is reused, or gives profileChange after a change. Without Steam the result is coldStart
// either way, and explorer.exe has no influence.
INSTANTIATE_TEST_SUITE_P(
    BottleLaunchMode, Mode,
    testing::Values(
        ModeCase{"GameAndSteam", {"eurotrucks2.exe", "steam.exe"}, false, std::nullopt},
        ModeCase{"OtherGameChanged", {"amtrucks.exe"}, true, std::nullopt},
        ModeCase{"SteamOnly", {"steam.exe", "explorer.exe"}, false, BottleLaunchMode::reuseSteam},
        ModeCase{"SteamAfterChange", {"steam.exe"}, true, BottleLaunchMode::profileChange},
        ModeCase{"Nothing", {"explorer.exe"}, false, BottleLaunchMode::coldStart},
        ModeCase{"NothingAfterChange", {}, true, BottleLaunchMode::coldStart}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BottleLaunchMode, OnlyReusingSteamKeepsTheBottle) {
    EXPECT_FALSE(BottleLaunchMode(BottleLaunchMode::reuseSteam).resetsBottle());
    // The table above has no row that yields recovery, so this loop is where that mode is covered.
    for (auto mode :
         {BottleLaunchMode::coldStart, BottleLaunchMode::profileChange, BottleLaunchMode::recovery})
        EXPECT_TRUE(BottleLaunchMode(mode).resetsBottle());
}

} // namespace
} // namespace hn
