/*
 * Drives the games page through scripted shell and games models, then checks what the page shows
 * and which calls its buttons send to the shell. As a rule a test copies a model's state, changes
 * the copy, publishes it with apply() and reads the page's values again. The fixture builds the
 * window and the views on the first call of window() or page() and keeps them for the rest of the
 * test. Tests that need another bundle or microphone build their own views.
 */
#include "GamesFixture.h"
#include "engine/bottle/BottleLayout.h"
#include "engine/l10n/L.h"
#include "kit/BuildPaths.h"
#include "ui/viewmodels/games/GameCard.h"
#include "ui/viewmodels/games/LaunchButton.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace hn {
namespace {

using test::GamesFixture;

class GamesPageModelTest : public GamesFixture {
protected:
    GamesPageModel& page() { return *views().page(); }

    // Starts from the shell's current state, so fields not named here, such as the selected game,
    // keep their values. The fixed status text is what the status line test looks for while a
    // launch runs.
    void setShell(bool running, bool ready, bool updating) {
        ScriptedShellModel::State next = shell.state;
        next.running = running;
        next.ready = ready;
        next.updateSessionActive = updating;
        next.statusText = QStringLiteral("Steam starts");
        shell.apply(next);
    }
};

// What a press of the launch button (or Return) does in each state.
TEST_F(GamesPageModelTest, LaunchButtonGoesThroughTheGateOrToTheSettings) {
    struct Case {
        const char* name;
        bool running, ready, updating;
        MicrophoneAuthorization microphone;
        QStringList calls;
        LauncherPage page;
        bool microphoneSheet;
    };
    const QStringList none;
    const QStringList launch{QStringLiteral("launchHaulnet")};
    // The table also fixes the order of the questions. An update stops the press whether or not
    // the setup is ready, and readiness comes before the microphone: the "not ready" row has an
    // undecided microphone, yet no sheet opens and the call goes out.
    const Case cases[] = {
        {"ready with access", false, true, false, MicrophoneAuthorization::authorized, launch,
         LauncherPage::games, false},
        // Ready without access: the sheet decides, nothing launches yet.
        {"ready without access", false, true, false, MicrophoneAuthorization::notDetermined, none,
         LauncherPage::games, true},
        {"ready, access denied", false, true, false, MicrophoneAuthorization::denied, none,
         LauncherPage::games, true},
        // Not ready: the model records the missing piece, the settings show it.
        {"not ready", false, false, false, MicrophoneAuthorization::notDetermined, launch,
         LauncherPage::settings, false},
        {"running", true, true, false, MicrophoneAuthorization::authorized, none,
         LauncherPage::games, false},
        {"update under way", false, true, true, MicrophoneAuthorization::authorized, none,
         LauncherPage::games, false},
        {"update under way, not ready", false, false, true, MicrophoneAuthorization::authorized,
         none, LauncherPage::games, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own model, microphone, window and views, since a press can leave the
        // window on the settings or with the sheet open, and that would show up in the next case.
        ScriptedShellModel scripted;
        FakeMicrophoneAccess access(c.microphone);
        ContentViewModel window(scripted, defaults, GamesViews::statusReader(access), {}, center);
        // The local name hides the fixture's games model even inside its own initializer, hence
        // this->games. The services are given by position, so they have to follow the order of the
        // fields: window, details, microphone, workspace, bundle.
        GamesViews games({window, this->games, access, workspace, Bundle(QString())});
        // The flags are written after the views exist and without apply(), so nothing announces
        // them. The expected result depends on launch() asking the model at the moment of the
        // press, not on what the page last showed.
        scripted.state.running = c.running;
        scripted.state.ready = c.ready;
        scripted.state.updateSessionActive = c.updating;

        games.page()->launch();

        EXPECT_EQ(scripted.calls, c.calls);
        EXPECT_EQ(window.page(), c.page);
        EXPECT_EQ(window.showMicrophoneIntro(), c.microphoneSheet);
    }
}

// A running launch shows the shell's own text, even with the setup unfinished and the microphone
// denied. Without one, readiness and the microphone decide: ready with restricted access asks for
// the permission.
TEST_F(GamesPageModelTest, StatusLineFollowsRunningReadinessAndMicrophone) {
    struct Case {
        bool running, ready;
        MicrophoneAuthorization microphone;
        QString line;
    };
    const Case cases[] = {
        {true, true, MicrophoneAuthorization::authorized, QStringLiteral("Steam starts")},
        {true, false, MicrophoneAuthorization::denied, QStringLiteral("Steam starts")},
        {false, true, MicrophoneAuthorization::authorized,
         L(QStringLiteral("Minden készen áll az induláshoz."))},
        {false, true, MicrophoneAuthorization::restricted,
         L(QStringLiteral("Még egy mikrofonengedély szükséges."))},
        {false, false, MicrophoneAuthorization::authorized,
         L(QStringLiteral("Az induláshoz fejezd be a beállítást."))},
    };
    for (const Case& c : cases) {
        // The microphone is set first, so the publish in setShell() comes after it and the line
        // read below belongs to both new values.
        microphone.setStatus(c.microphone);
        setShell(c.running, c.ready, false);
        EXPECT_EQ(page().statusLine(), c.line) << c.running << c.ready;
    }
}

// While a launch runs the cards and the Steam button wait and the stop button
// is there; an update alone holds back only the launch button.
TEST_F(GamesPageModelTest, RunningLaunchHoldsTheCardsTheSteamButtonAndShowsStop) {
    struct Case {
        bool running, updating;
        bool cards, steam, stop, launch;
    };
    const Case cases[] = {
        {false, false, true, true, false, true},
        {true, false, false, false, true, false},
        {false, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.updating);
        setShell(c.running, true, c.updating);
        shell.calls.clear();
        EXPECT_EQ(page().cardsEnabled(), c.cards);
        EXPECT_EQ(page().installEnabled(), c.steam);
        EXPECT_EQ(page().showsStop(), c.stop);
        EXPECT_EQ(page().launchButton().value(QStringLiteral("enabled")).toBool(), c.launch);

        // The actions test their rule again when they run, here long after
        // the state came up (see PressRulesTest for the moments after).
        now += std::chrono::minutes(1);
        // All three actions are pressed in every round, whether or not their buttons are enabled,
        // which shows that a held action sends nothing. Card 1 is American Truck Simulator, the
        // game not selected.
        page().selectGame(1);
        page().openSteam();
        page().stop();
        // Built in the order of the presses. When idle, or with only an update, it holds five
        // calls: four for the change of game, then openSteam. With a launch running it holds
        // stopBottle alone.
        QStringList expected;
        if (c.cards)
            // The window clears the stale version result and issue of the old game.
            expected << QStringLiteral("setGame(American Truck Simulator)")
                     << QStringLiteral("clearCompatibility") << QStringLiteral("clearIssue")
                     << QStringLiteral("refreshStatus");
        if (c.steam)
            expected << QStringLiteral("openSteam");
        if (c.stop)
            expected << QStringLiteral("stopBottle");
        EXPECT_EQ(shell.calls, expected);
        // The next round starts from ETS2 again, so pressing card 1 is once more a real change of
        // game. setShell() copies this state and publishes it.
        shell.state.game = GameKind::ets2;
    }
}

TEST_F(GamesPageModelTest, CardsShowBothGamesWithExactlyTheSelectedOneMarked) {
    for (GameKind selected : GameKinds::allCases()) {
        ScriptedShellModel::State next = shell.state;
        next.game = selected;
        shell.apply(next);
        const QVariantList cards = page().cards();
        ASSERT_EQ(cards.size(), 2);
        EXPECT_EQ(cards[0].toMap().value(QStringLiteral("name")),
                  QStringLiteral("Euro Truck Simulator 2"));
        EXPECT_EQ(cards[1].toMap().value(QStringLiteral("name")),
                  QStringLiteral("American Truck Simulator"));
        for (int i = 0; i < 2; ++i) {
            const QVariantMap card = cards[i].toMap();
            // Card positions follow allCases(). With ATS selected, i = 0 compares ETS2 with ATS
            // and gives false, and i = 1 gives true.
            const bool mine = GameKinds::allCases()[i] == selected;
            EXPECT_EQ(card.value(QStringLiteral("selected")).toBool(), mine);
            EXPECT_EQ(card.value(QStringLiteral("selectionText")),
                      mine ? L(QStringLiteral("KIVÁLASZTVA")) : L(QStringLiteral("KIVÁLASZTÁS")));
            // No folder anywhere: nothing is installed, and the picture is
            // missing from this bundle, so the symbol stands in.
            EXPECT_FALSE(card.value(QStringLiteral("installed")).toBool());
            EXPECT_EQ(card.value(QStringLiteral("installText")),
                      L(QStringLiteral("Telepítés szükséges")));
            EXPECT_EQ(card.value(QStringLiteral("accessibleHint")),
                      L(QStringLiteral("A Windows-verzió telepítése szükséges")));
            EXPECT_TRUE(card.value(QStringLiteral("artwork")).toUrl().isEmpty());
        }
        EXPECT_EQ(page().caption(), selected == GameKind::ats
                                        ? QStringLiteral("AMERICAN TRUCK SIMULATOR")
                                        : QStringLiteral("EURO TRUCK SIMULATOR 2"));
    }
}

// The fixture's own bundle path does not exist, so this test makes a second set of views over the
// same window and models, with the bundle from the build.
TEST_F(GamesPageModelTest, ShippedArtworkIsFoundInTheBuiltBundleAndShownOnItsCard) {
    const Bundle bundle{QString::fromStdString(hn::testkit::BuildPaths::bundleDir())};
    GamesViews shipped({window(), games, microphone, workspace, bundle});
    const QVariantList cards = shipped.page()->cards();
    ASSERT_EQ(cards.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const GameKind game = GameKinds::allCases()[i];
        const QUrl artwork = GameCard::artwork(game, bundle);
        ASSERT_FALSE(artwork.isEmpty()) << GameKinds::rawValue(game).toStdString();
        // A QImage that could not be loaded is null and has width 0, so this checks that the file
        // decodes and not only that it exists.
        EXPECT_TRUE(QImage(artwork.toLocalFile()).width() > 0);
        EXPECT_EQ(cards[i].toMap().value(QStringLiteral("artwork")).toUrl(), artwork);
    }
}

// The card shows the bundle's file when an image reader can read it, whatever its content's
// format; anything else gets the symbol.
TEST_F(GamesPageModelTest, ArtworkIsShownWhenItsFileIsAPictureOfAnyFormat) {
    QImage drawn(8, 8, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    const auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        drawn.save(&buffer, format);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray content;
        bool shown;
    };
    const Case cases[] = {
        {"PNG", encoded("PNG"), true},
        {"JPEG under the PNG name", encoded("JPEG"), true},
        {"BMP under the PNG name", encoded("BMP"), true},
        {"text", QByteArray("not a picture\n"), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const Bundle bundle{folder.path()};
        // The path comes from the bundle itself and keeps its .png name in each case, so only the
        // content can decide the outcome.
        const QString path = bundle.resourcePath(QStringLiteral("artwork/ETS2.png"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing writes out what QFile still buffers; without it the lookup below could find a
        // file that is still empty.
        file.close();
        EXPECT_EQ(GameCard::artwork(GameKind::ets2, bundle),
                  c.shown ? QUrl::fromLocalFile(path) : QUrl());
    }
}

TEST_F(GamesPageModelTest, BadgeAndCardAppearWithTheirModelValues) {
    EXPECT_FALSE(page().hasCompatibility());
    EXPECT_FALSE(page().assistance()->visible());
    ScriptedGamesModel::State next = games.state;
    next.compatibility = CompatibilityResult{CompatibilityResult::State::mismatch,
                                             QStringLiteral("1.54"), QStringLiteral("1.53")};
    next.issue = LaunchIssue::steam;
    games.apply(next);
    EXPECT_TRUE(page().hasCompatibility());
    EXPECT_EQ(page().compatibilityBadge().value(QStringLiteral("text")),
              L(QStringLiteral("compat.mismatch")));
    EXPECT_TRUE(page().assistance()->visible());

    // A readiness badge and the card's settings button land on the settings.
    page().openSettings();
    EXPECT_EQ(window().page(), LauncherPage::settings);
    // Back to the games page first: the window is already on the settings, and the next check
    // would pass without the button doing anything.
    window().setPage(LauncherPage::games);
    page().assistance()->press(QStringLiteral("settings"));
    EXPECT_EQ(window().page(), LauncherPage::settings);
    page().assistance()->press(QStringLiteral("diagnostics"));
    EXPECT_TRUE(window().showDiagnostics());
}

// The page keeps what it shows between the model's notifications; each notification that
// changes a check, the selection or a game folder changes the cards and badges read after it.
TEST_F(GamesPageModelTest, CardsAndBadgesFollowEachChangeOfTheirModels) {
    QTemporaryDir folder;
    // An empty file at the place where the layout expects the game's executable is enough to count
    // as installed.
    const QString executable = BottleLayout::gameExecutable(folder.path(), GameKind::ets2);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(executable).path()));
    QFile file(executable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto okFlags = [&] {
        QList<bool> flags;
        for (const QVariant& badge : page().readiness())
            flags << badge.toMap().value(QStringLiteral("ok")).toBool();
        return flags;
    };
    const auto cardFlag = [&](int index, const char* name) {
        return page().cards().at(index).toMap().value(QString::fromLatin1(name)).toBool();
    };
    EXPECT_EQ(okFlags(), QList<bool>({false, false, false, false}));

    ScriptedGamesModel::State details = games.state;
    // Five checks fold into four badges, the first two sharing one. Here {true, true} gives true,
    // and the failed third check turns off the second badge.
    details.checks = ScriptedGamesModel::checksOf({true, true, false, true, true});
    games.apply(details);
    EXPECT_EQ(okFlags(), QList<bool>({true, false, true, true}));
    // Now the second check alone turns off the first badge, the third is fine again and the fifth
    // turns off the last badge.
    details.checks = ScriptedGamesModel::checksOf({true, false, true, true, false});
    games.apply(details);
    EXPECT_EQ(okFlags(), QList<bool>({false, true, true, false}));

    EXPECT_FALSE(cardFlag(0, "installed"));
    // Only the folder changes in this publish while the checks stay as they were, so the card has
    // to react to the folder by itself. It counts for ETS2 because that is the selected game.
    details.gameDirectory = folder.path();
    games.apply(details);
    EXPECT_TRUE(cardFlag(0, "installed"));
    EXPECT_TRUE(cardFlag(0, "selected"));

    ScriptedShellModel::State next = shell.state;
    next.game = GameKind::ats;
    shell.apply(next);
    EXPECT_FALSE(cardFlag(0, "selected"));
    EXPECT_TRUE(cardFlag(1, "selected"));
}

// The model notifies on every published set; the page is told only when
// something it shows has changed, so it is not rebuilt for the others.
TEST_F(GamesPageModelTest, PageIsToldOnlyOfChangesItShows) {
    page();
    QSignalSpy changed(&page(), &GamesPageModel::changed);
    // Both signals are raised by hand with no state changed, so the page has to compare what it
    // shows before it passes anything on.
    emit shell.stateChanged();
    emit games.changed();
    EXPECT_EQ(changed.count(), 0);
    // Ready turns true here, which changes both the launch button and the status line, yet the
    // page speaks once for the whole publish.
    setShell(false, true, false);
    EXPECT_EQ(changed.count(), 1);
    emit shell.stateChanged();
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace hn
