/*
 * Checks the rules behind the games page as plain values, without a window or a page. Three tests
 * run tables of input through the launch button, the readiness strip and the compatibility badge
 * and compare the fields that come out. The fourth puts real files in a temporary folder, because
 * whether a game is installed depends on what is on disk. Most expected texts pass through L(), so
 * they follow the language in use.
 */
#include "engine/l10n/L.h"
#include "kit/TemporaryDirectory.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/games/CompatibilityBadge.h"
#include "ui/viewmodels/games/GameInstallation.h"
#include "ui/viewmodels/games/LaunchButton.h"
#include "ui/viewmodels/games/ReadinessBadge.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// Running is asked before ready, and an update matters only when nothing runs. For {true, false,
// true} running decides alone: the state is running, although the setup is unfinished and an
// update is under way.
TEST(LaunchButtonTest, StateTextAndEnableRuleFollowTheFirstMatchingFlag) {
    using State = LaunchButton::State;
    struct Case {
        bool running, ready, updating;
        State state;
        const char* symbol;
        const char* text;
        const char* accessible;
        bool enabled;
        // Drops to 0.65 only for a running launch. An update disables the button but leaves this
        // at 1, so the opacity cannot be derived from enabled.
        double opacity;
    };
    const Case cases[] = {
        // Running wins over ready, and an update on top changes nothing.
        {true, true, false, State::running, "", "Játék aktív", "Haulnet fut", false, 0.65},
        {true, false, true, State::running, "", "Játék aktív", "Haulnet fut", false, 0.65},
        {false, true, false, State::ready, "play.fill", "Launch Haulnet", "Haulnet indítása", true,
         1},
        // An update only disables; the button still says what it would do.
        {false, true, true, State::ready, "play.fill", "Launch Haulnet", "Haulnet indítása", false,
         1},
        // Not ready stays pressable: it leads to the settings.
        {false, false, false, State::setup, "slider.horizontal.3", "Beállítások",
         "Beállítások megnyitása", true, 1},
        {false, false, true, State::setup, "slider.horizontal.3", "Beállítások",
         "Beállítások megnyitása", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.ready << c.updating);
        const LaunchButton button = LaunchButton::of(c.running, c.ready, c.updating);
        EXPECT_EQ(button.state, c.state);
        EXPECT_EQ(button.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(button.text, L(QString::fromUtf8(c.text)));
        EXPECT_EQ(button.accessibleName, L(QString::fromUtf8(c.accessible)));
        EXPECT_EQ(button.enabled, c.enabled);
        EXPECT_DOUBLE_EQ(button.fillOpacity, c.opacity);
    }
}

TEST(ReadinessBadgeTest, FiveRowsFoldIntoFourBadges) {
    struct Case {
        // Only a view of its elements. The arrays behind it live as long as the cases table, so a
        // Case copied to somewhere that outlives the table would be left with dangling rows.
        std::initializer_list<bool> rows;
        std::array<bool, 4> badges; // CrossOver, Steam, game, client
    };
    const Case cases[] = {
        {{true, true, true, true, true}, {true, true, true, true}},
        // CrossOver needs its Wine and a bottle: either missing turns it amber.
        {{true, false, true, true, true}, {false, true, true, true}},
        {{false, true, true, true, true}, {false, true, true, true}},
        {{true, true, false, true, true}, {true, false, true, true}},
        {{true, true, true, false, true}, {true, true, false, true}},
        {{true, true, true, true, false}, {true, true, true, false}},
        // Rows that are not there are not ok.
        {{true, true}, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        // Badge 0 needs rows 0 and 1, and each later badge i reads row i + 1. So {true, true,
        // false, true, true} gives {true, false, true, true}, and a row past the end counts as
        // false.
        const QList<ReadinessBadge> strip =
            ReadinessBadge::strip(ScriptedGamesModel::checksOf(c.rows));
        ASSERT_EQ(strip.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(strip[i].ok, c.badges[i]) << "badge " << i;
    }
    // Even without rows the strip keeps its four titles in order, and the first badge, not being
    // ok, carries the warning symbol and text.
    const QList<ReadinessBadge> strip = ReadinessBadge::strip({});
    EXPECT_EQ(strip[0].title, QStringLiteral("CrossOver"));
    EXPECT_EQ(strip[1].title, QStringLiteral("Steam"));
    EXPECT_EQ(strip[2].title, L(QStringLiteral("Játék")));
    EXPECT_EQ(strip[3].title, QStringLiteral("Haulnet"));
    EXPECT_EQ(strip[0].symbol(), QStringLiteral("exclamationmark.circle.fill"));
    EXPECT_EQ(strip[0].accessibleName(), L(QStringLiteral("%@: %@"), QStringLiteral("CrossOver"),
                                           L(QStringLiteral("beállítás szükséges"))));
    const ReadinessBadge ok{QStringLiteral("Steam"), true};
    EXPECT_EQ(ok.symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(ok.toMap().value(QStringLiteral("color")).value<QColor>(), LauncherStyle::green());
}

TEST(CompatibilityBadgeTest, IconTextColourAndVersionsPerState) {
    using State = CompatibilityResult::State;
    const QString dash = QStringLiteral("—");
    // The state is handed in together with the versions, so the table does not test how a mismatch
    // is found. The last two texts are what the badge should print, with the dash in place of a
    // version that is not known.
    struct Case {
        CompatibilityResult result;
        const char* symbol;
        const char* key;
        bool green;
        QString installed, supported; // as shown
    };
    const Case cases[] = {
        {{State::compatible, QStringLiteral("1.53.3.14"), QStringLiteral("1.53.x")},
         "checkmark.shield",
         "compat.ok",
         true,
         QStringLiteral("1.53.3.14"),
         QStringLiteral("1.53.x")},
        {{State::mismatch, QStringLiteral("1.54.1.2"), QStringLiteral("1.53.x")},
         "exclamationmark.shield",
         "compat.mismatch",
         false,
         QStringLiteral("1.54.1.2"),
         QStringLiteral("1.53.x")},
        // An unreadable executable leaves the first place to the dash, a
        // silent service the second.
        {{State::unknown, std::nullopt, QStringLiteral("1.53.x")},
         "exclamationmark.shield",
         "compat.unknown",
         false,
         dash,
         QStringLiteral("1.53.x")},
        {{State::unknown, QStringLiteral("1.53.3.14"), std::nullopt},
         "exclamationmark.shield",
         "compat.unknown",
         false,
         QStringLiteral("1.53.3.14"),
         dash},
        {{State::unknown, std::nullopt, std::nullopt},
         "exclamationmark.shield",
         "compat.unknown",
         false,
         dash,
         dash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const CompatibilityBadge badge = CompatibilityBadge::of(c.result);
        EXPECT_EQ(badge.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(badge.text, L(QString::fromUtf8(c.key)));
        // Green is kept for the compatible state; a mismatch and an unknown result are both amber
        // and share a symbol, so their text tells them apart.
        EXPECT_EQ(badge.color, c.green ? LauncherStyle::green() : LauncherStyle::amber());
        // The whole line is compared, so swapping the installed and the supported version would
        // fail too.
        EXPECT_EQ(badge.versions, L(QStringLiteral("compat.versions"), c.installed, c.supported));
    }
}

// A fake bottle tree in a temporary folder; each case names where a game's
// executable exists and what the model and profile say.
class GameInstallationTest : public ::testing::Test {
protected:
    // The overload for literals leads to the QString one, and both give a full path inside the
    // temporary folder.
    QString path(const char* relative) const { return path(QString::fromUtf8(relative)); }
    QString path(const QString& relative) const {
        return QString::fromStdString(m_dir.path().string()) + QLatin1Char('/') + relative;
    }
    // Takes a path relative to the temporary folder, not one of the full paths that path()
    // returns.
    void touch(const QString& relative) const { m_dir.writeFile(relative.toStdString(), "MZ"); }

    testkit::TemporaryDirectory m_dir;
};

TEST_F(GameInstallationTest, SelectedGameFollowsTheLiveFolderOthersTheirProfile) {
    const QString steamLibrary =
        QStringLiteral("drive_c/Program Files (x86)/Steam/steamapps/common/");
    // What each folder lacks matters as much as what it holds. The live folder has only ETS2, so
    // asking for ATS there has to fail; the stored one has both games, so a wrong look into the
    // profile would report a game as installed.
    touch(QStringLiteral("live/bin/win_x64/eurotrucks2.exe"));
    touch(QStringLiteral("stored/bin/win_x64/amtrucks.exe"));
    touch(QStringLiteral("stored/bin/win_x64/eurotrucks2.exe"));
    // Two bottles hold ATS in their Steam libraries. A case names only one of them, which tells
    // the game's own bottle from the selected one.
    touch(QStringLiteral("selected/") + steamLibrary +
          QStringLiteral("American Truck Simulator/bin/win_x64/amtrucks.exe"));
    touch(QStringLiteral("own/") + steamLibrary +
          QStringLiteral("American Truck Simulator/bin/win_x64/amtrucks.exe"));

    // A null argument becomes an empty string, the form in which a profile says that it has no
    // bottle or folder stored.
    const auto profile = [this](const char* bottle, const char* folder) {
        GameProfile p;
        p.bottle = bottle ? path(bottle) : QString();
        p.directory = folder ? path(folder) : QString();
        return std::optional<GameProfile>(p);
    };
    struct Case {
        const char* name;
        GameKind game;
        GameKind selected;
        std::optional<GameProfile> profile;
        QString selectedBottle;
        QString liveFolder;
        bool installed;
    };
    const GameKind ets2 = GameKind::ets2, ats = GameKind::ats;
    // For the selected game only the live folder counts, even when it is empty. The other game is
    // looked for in its stored folder, its own bottle's library or the selected bottle's library.
    // The stored folder case also passes a live folder, but that one has no ATS, so the hit must
    // come from the profile.
    const Case cases[] = {
        {"selected game, live folder", ets2, ets2, std::nullopt, {}, path("live"), true},
        // The live folder wins over what the stored profile names.
        {"selected game ignores its profile",
         ats,
         ats,
         profile(nullptr, "stored"),
         {},
         path("live"),
         false},
        {"selected game with an empty live folder",
         ets2,
         ets2,
         profile(nullptr, "stored"),
         {},
         {},
         false},
        {"other game, stored folder",
         ats,
         ets2,
         profile(nullptr, "stored"),
         {},
         path("live"),
         true},
        {"other game, its own bottle's library",
         ats,
         ets2,
         profile("own", nullptr),
         path("elsewhere"),
         {},
         true},
        // An empty stored bottle falls back to the selected bottle's library.
        {"other game, selected bottle's library",
         ats,
         ets2,
         profile(nullptr, nullptr),
         path("selected"),
         {},
         true},
        {"other game without a profile", ats, ets2, std::nullopt, path("selected"), {}, true},
        {"other game, library without the game", ats, ets2, std::nullopt, path("live"), {}, false},
        // Nothing to look in: never a lookup relative to the working folder.
        {"other game, no bottle at all", ats, ets2, std::nullopt, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are filled by position, and the last two are both strings: swapping the
        // bottle and the live folder would still compile.
        const GameInstallation installation{c.game, c.selected, c.profile, c.selectedBottle,
                                            c.liveFolder};
        EXPECT_EQ(installation.isInstalled(), c.installed)
            << installation.executablePath().toStdString();
    }
}

} // namespace
} // namespace hn
