/*
 * Builds a LauncherModel over a temporary home and an in-memory defaults store, then checks what
 * it restores at start, what it writes back and what it tells through its signals and status line.
 * Tests lay out bottles, profiles and defaults before calling model(), because construction is
 * when the model reads them; later steps compare its getters with the store. The folder panel is
 * answered from panelAnswer, which has to be set before the call that opens the panel.
 * Parameterised suites cover saved settings, both games and the console limit.
 */
#include "LauncherModelTest.h"

#include "engine/l10n/L.h"
#include "engine/profile/WindowPreferences.h"

namespace hn {
namespace {

// The Steam bottle must win although Alpha comes before it by name, so the expected choice cannot
// come from taking the first name. The store is then read directly to tell values that were
// written from values that are merely defaults.
TEST_F(LauncherModelTest, FirstStartWritesTheDefaultsAndTheProfileOfTheFoundBottle) {
    const QString steam = bottle("Steam", true);
    bottle("Alpha");
    auto m = model();

    EXPECT_EQ(m->game(), GameKind::ets2);
    EXPECT_EQ(m->selectedBottlePath(), steam);
    EXPECT_EQ(m->gameDirectory(), BottleLayout::automaticGameDirectory(steam, GameKind::ets2));
    const QVariantMap stored = defaults->snapshot();
    EXPECT_EQ(stored.value("useWineDesktop"), QVariant(false));
    EXPECT_EQ(stored.value("desktopSize"), QVariant("1920x1080"));
    EXPECT_EQ(stored.value("hideOnGameLaunch"), QVariant(false));
    EXPECT_EQ(stored.value("restoreAfterGameExit"), QVariant(true));
    EXPECT_EQ(stored.value("selectedBottlePath"), QVariant(steam));
    // The game and the backend have working defaults in the model, but a first start leaves both
    // keys out of the store.
    EXPECT_FALSE(stored.contains("game"));
    EXPECT_FALSE(stored.contains("backend"));
    ASSERT_TRUE(storedProfile(GameKind::ets2));
    EXPECT_EQ(storedProfile(GameKind::ets2)->bottle, steam);
    // Only the current game gets a profile; the other one stays without an entry until something
    // saves it.
    EXPECT_FALSE(storedProfile(GameKind::ats));
    // The bottle holds the Steam executable but no game executable, hence the line about
    // installing the game.
    EXPECT_EQ(m->statusText(), L("A játék telepítése szükséges"));
}

// One start from a prepared store: the entries of stored go in before the model is built. The name
// becomes the suffix of the test's name, so it may hold only letters and digits.
struct SavedSettings {
    const char* name;
    QVariantMap stored;
    GameKind game;
    QVariant backendAfter; // invalid: not written
};

class Restore : public LauncherModelTest, public testing::WithParamInterface<SavedSettings> {};

TEST_P(Restore, ReadsWhatItCanAndIgnoresTheRest) {
    const auto& c = GetParam();
    // The store has to be filled before model(), since the saved values are read during
    // construction.
    for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it)
        defaults->setValue(it.key(), it.value());
    auto m = model();
    EXPECT_EQ(m->game(), c.game);
    EXPECT_EQ(m->backend(), RenderingBackend::dx11);
    // An invalid backendAfter matches a key that is absent, so the rows without a backend also
    // check that the start does not add one.
    EXPECT_EQ(defaults->value("backend"), c.backendAfter);
    // A text naming no game stays as it was until the game next changes.
    EXPECT_EQ(defaults->value("game"), c.stored.value("game"));
}

// Matching is by exact text. The lower-case game name differs from a valid one only in its
// letters' case and falls back to ets2; "DX11" is likewise not recognised and stays in the store
// as it was, while "gl" is recognised and rewritten to "dx11".
INSTANTIATE_TEST_SUITE_P(
    LauncherModel, Restore,
    testing::Values(
        SavedSettings{"Ats", {{"game", "American Truck Simulator"}}, GameKind::ats, {}},
        SavedSettings{"UnknownGame", {{"game", "american truck simulator"}}, GameKind::ets2, {}},
        SavedSettings{"GlReadsAsDx11", {{"backend", "gl"}}, GameKind::ets2, "dx11"},
        SavedSettings{"UnknownBackendIsLeft", {{"backend", "DX11"}}, GameKind::ets2, "DX11"}),
    [](const auto& info) { return std::string(info.param.name); });

class StartUp : public LauncherModelTest, public testing::WithParamInterface<GameKind> {};

// A bottle chosen by hand outside the bottles folder lives only in the
// game's profile; the bottle walk at start-up must not overwrite it.
TEST_P(StartUp, KeepsAHandChosenBottleOfTheProfile) {
    const GameKind game = GetParam();
    // This bottle is the tempting alternative: it lies in the bottles folder and has Steam, so the
    // walk finds it and would select it if the profile did not take precedence.
    bottle("Steam", true);
    // The folder is never created on disk, so the choice must survive even when nothing is found
    // at its path.
    const QString hand = at("elsewhere/Bottle");
    GameProfile profile;
    profile.bottle = hand;
    profile.desktopSize = "2560x1440";
    storeProfile(game, profile);
    // The game must be saved as well, or the ats run would start with ets2 and never look at the
    // profile stored above.
    defaults->setValue("game", GameKinds::rawValue(game));
    defaults->setValue("selectedBottlePath", hand);

    auto m = model();
    EXPECT_EQ(m->selectedBottlePath(), hand);
    ASSERT_FALSE(m->bottles().isEmpty());
    // The hand-chosen bottle is put behind those found by the walk, so the list can still show it
    // as selected.
    EXPECT_EQ(m->bottles().last().path(), hand);
    EXPECT_EQ(m->desktopSize(), "2560x1440");
    ASSERT_TRUE(storedProfile(game));
    EXPECT_EQ(storedProfile(game)->bottle, hand);
}

INSTANTIATE_TEST_SUITE_P(LauncherModel, StartUp, testing::Values(GameKind::ets2, GameKind::ats));

// Splits the setters in two groups. Setting the same game or bottle again stores nothing, while
// setting the same size or backend writes its key and the profile anyway.
TEST_F(LauncherModelTest, SameValueSetsStoreOnlyWhereEverySetStores) {
    bottle("Steam", true);
    auto m = model();
    int notified = 0;
    QObject::connect(m.get(), &LauncherModel::modelChanged, [&] { ++notified; });
    // The start has already written some of these keys. Removing them means that a key found later
    // can only come from one of the sets below.
    for (const char* key :
         {"selectedBottlePath", "game", "desktopSize", "backend", "gameProfiles.v1"})
        defaults->remove(key);

    // These two go first: the size and backend sets below save the profile, which would hide
    // whether these had done so.
    m->setGame(m->game());
    m->setSelectedBottlePath(m->selectedBottlePath());
    EXPECT_FALSE(defaults->contains("game"));
    EXPECT_FALSE(defaults->contains("selectedBottlePath"));
    EXPECT_FALSE(defaults->contains("gameProfiles.v1"));

    m->setDesktopSize(m->desktopSize());
    m->setBackend(m->backend());
    EXPECT_EQ(defaults->value("desktopSize"), QVariant("1920x1080"));
    EXPECT_EQ(defaults->value("backend"), QVariant("dx11"));
    EXPECT_TRUE(defaults->contains("gameProfiles.v1"));
    EXPECT_EQ(notified, 4); // every set notifies, changed or not
}

// A switch has to save the outgoing game's live values before the incoming profile overwrites
// them; in the other order the 1600x900 set for ets2 would be lost.
TEST_F(LauncherModelTest, SwitchingTheGameSavesTheOldProfileAndAppliesTheNewOne) {
    const QString steam = bottle("Steam", true);
    const QString other = bottle("Other");
    // The size, hide and restore values differ from the start defaults of 1920x1080, false and
    // true, so each check after the switch can tell an applied value from a leftover one.
    GameProfile ats;
    ats.bottle = other;
    ats.skipIntro = false;
    ats.desktopSize = "1280x720";
    ats.hide = true;
    ats.restore = false;
    storeProfile(GameKind::ats, ats);
    auto m = model();
    m->setDesktopSize("1600x900");
    // Gives the model a result to lose: a compatibility result belongs to the game it was made
    // for, and the switch must clear it.
    m->setCompatibility(CompatibilityResult{});

    m->setGame(GameKind::ats);
    EXPECT_EQ(defaults->value("game"), QVariant("American Truck Simulator"));
    EXPECT_EQ(storedProfile(GameKind::ets2)->desktopSize, "1600x900");
    EXPECT_EQ(storedProfile(GameKind::ets2)->bottle, steam);
    EXPECT_EQ(m->selectedBottlePath(), other);
    EXPECT_FALSE(m->skipIntro());
    EXPECT_EQ(m->desktopSize(), "1280x720");
    EXPECT_TRUE(m->windowPreferences().hideOnLaunch());
    EXPECT_FALSE(m->windowPreferences().restoreOnExit());
    EXPECT_EQ(m->gameDirectory(), BottleLayout::automaticGameDirectory(other, GameKind::ats));
    EXPECT_FALSE(m->compatibility());
    // Applying the profile field by field must not save a mixture of both games over it, so the
    // stored copy has to come out identical.
    EXPECT_EQ(*storedProfile(GameKind::ats), ats);
}

TEST_F(LauncherModelTest, AHandChosenGameFolderStaysUntilReset) {
    const QString steam = bottle("Steam", true);
    const QString other = bottle("Other");
    auto m = model();
    // The folder does not exist; the model takes the panel's answer for a game folder without
    // requiring a game in it.
    panelAnswer = at("games/ETS2");
    m->chooseGameDirectory();
    EXPECT_EQ(panelTitles.last(),
              L("%@ mappájának kiválasztása", QString("Euro Truck Simulator 2")));
    EXPECT_EQ(storedProfile(GameKind::ets2)->directory, at("games/ETS2"));

    // A new bottle changes the automatic folder, but a folder chosen by hand takes precedence over
    // it.
    m->setSelectedBottlePath(other);
    EXPECT_EQ(m->gameDirectory(), at("games/ETS2"));
    m->resetGameDirectory();
    // The reset does not go back to the folder of the first bottle: the automatic folder is worked
    // out from the bottle selected now, which is Other.
    EXPECT_EQ(m->gameDirectory(), BottleLayout::automaticGameDirectory(other, GameKind::ets2));
    // An empty directory in the profile stands for the automatic folder, so later bottle changes
    // move it again.
    EXPECT_EQ(storedProfile(GameKind::ets2)->directory, "");

    panelAnswer.reset(); // cancel changes nothing
    m->chooseGameDirectory();
    EXPECT_EQ(m->gameDirectory(), BottleLayout::automaticGameDirectory(other, GameKind::ets2));
}

// Runs the panel through a refused folder, a cancel, a bottle already listed and a new one outside
// the bottles folder. The steps build on each other, because the refused path lasts until a valid
// choice clears it.
TEST_F(LauncherModelTest, ChoosingABottle) {
    const QString steam = bottle("Steam", true);
    // This folder exists but has no cxbottle.conf, the file that makes a folder count as a bottle.
    make("loose/readme.txt");
    const QString outside = at("outside/Bottle");
    make("outside/Bottle/cxbottle.conf");
    auto m = model();
    // The console already holds text after the start, so the error line is compared as an addition
    // to it.
    const QString log = m->logText();

    EXPECT_EQ(m->refusedBottlePath(), "");
    panelAnswer = at("loose");
    m->chooseBottle();
    EXPECT_EQ(m->logText(), log + L("HIBA: A kiválasztott mappa nem CrossOver-palack.\n"));
    EXPECT_EQ(m->selectedBottlePath(), steam);
    EXPECT_EQ(m->refusedBottlePath(), at("loose")) << "the views say it where it was chosen";

    panelAnswer.reset(); // a cancelled panel changes nothing
    m->chooseBottle();
    EXPECT_EQ(m->refusedBottlePath(), at("loose"));

    // Choosing a bottle that is already listed must not list it twice, and it clears the refusal.
    panelAnswer = steam;
    m->chooseBottle();
    EXPECT_EQ(m->bottles().size(), 1);
    EXPECT_EQ(m->refusedBottlePath(), "");

    panelAnswer = outside;
    m->chooseBottle();
    EXPECT_EQ(m->bottles().size(), 2);
    EXPECT_EQ(m->bottles().last().path(), outside);
    EXPECT_EQ(m->selectedBottlePath(), outside);
    EXPECT_EQ(storedProfile(GameKind::ets2)->bottle, outside);
}

// The bottles folder is a dot folder: a panel opened in the home folder
// hides it from a new user.
TEST_F(LauncherModelTest, TheBottlePanelOpensInTheBottlesFolderAndShowsHiddenFolders) {
    auto m = model();
    // No bottle has been made, so the bottles folder does not exist yet and the panel gets an
    // empty start. After mkpath the same call starts there. The panel answers are unset, so each
    // call is only recorded and then cancelled.
    m->chooseBottle();
    QDir().mkpath(paths.bottlesFolder);
    m->chooseBottle();
    m->chooseGameDirectory();
    EXPECT_EQ(panelStarts,
              (QList<FolderPanelStart>{
                  {QString(), true}, {paths.bottlesFolder, true}, {QString(), false}}));
}

// With an empty bottle path, joining the usual subfolders would give relative paths, which the
// system resolves against the process's working folder. Each derived path must therefore be empty
// too.
TEST_F(LauncherModelTest, WithoutBottlesNothingPointsAtTheWorkingFolder) {
    auto m = model();
    EXPECT_TRUE(m->bottles().isEmpty());
    EXPECT_EQ(m->selectedBottlePath(), "");
    EXPECT_EQ(m->steamPath(), "");
    EXPECT_EQ(m->gameDirectory(), "");
    EXPECT_EQ(m->gameExecutablePath(), "");
    const auto checks = m->checks();
    EXPECT_FALSE(checks[1].ok());
    EXPECT_FALSE(checks[2].ok());
    EXPECT_EQ(missingRequirement(*m), LaunchIssue::bottle);
    EXPECT_EQ(m->statusText(), L("A játék telepítése szükséges"));
}

TEST_F(LauncherModelTest, StatusFollowsTheReadinessState) {
    bottle("Steam", true, true);
    auto m = model();
    EXPECT_TRUE(m->isReady());
    // With nothing missing there is no issue to name, and unexpected is the answer that remains.
    EXPECT_EQ(missingRequirement(*m), LaunchIssue::unexpected);
    EXPECT_EQ(m->statusText(), L("Indításra kész"));

    // The game stays installed and only Steam's executable goes, which gives the general setup
    // line instead of the one about installing the game.
    QFile::remove(m->steamPath());
    m->refreshStatus();
    EXPECT_EQ(m->statusText(), L("Beállítás szükséges"));

    // Steam is still missing here, so this also shows that a running game takes precedence over
    // failed checks.
    setRunning(*m, true);
    m->refreshStatus();
    EXPECT_EQ(m->statusText(), L("Haulnet fut"));
}

// The game is installed (through Steam, nothing of the launcher's) and the user then changes
// anything: the views read the checks again, and the status line with them. A line of the
// launch stays while the checks say what they said when it was told.
TEST_F(LauncherModelTest, TheStatusLineFollowsTheChecksAtTheNextChange) {
    const QString steam = bottle("Steam", true);
    auto m = model();
    ASSERT_EQ(m->statusText(), L("A játék telepítése szükséges"));
    // make() wants a path below the temporary root while BottleLayout gives an absolute one, hence
    // the conversion.
    make(QDir(at(".")).relativeFilePath(BottleLayout::gameExecutable(
        BottleLayout::automaticGameDirectory(steam, GameKind::ets2), GameKind::ets2)));

    m->setDesktopSize("2560x1440");
    ASSERT_TRUE(m->isReady());
    EXPECT_EQ(m->statusText(), L("Indításra kész"));

    m->openSteam(); // tells in the status line how it went
    const QString told = m->statusText();
    // Without this difference the comparison after the next set would pass even if the line had
    // been replaced.
    ASSERT_NE(told, L("Indításra kész"));
    // This set changes none of the checks' results, so the launch's line has to survive it.
    m->setSkipIntro(false);
    EXPECT_EQ(m->statusText(), told);

    QFile::remove(m->gameExecutablePath());
    m->setSkipIntro(true);
    EXPECT_EQ(m->statusText(), L("A játék telepítése szükséges"));
}

// The game's profile names a folder of its own, where the game is installed: the switch looks
// at the bottle's automatic folder first and tells its line, then takes the profile's folder;
// the line at the end is that folder's.
TEST_F(LauncherModelTest, AGameSwitchToAProfileWithItsOwnFolderEndsWithThatFoldersLine) {
    // Both bottles have Steam but neither has a game, so only the folder named by the profile can
    // make the checks pass.
    bottle("Steam", true);
    const QString other = bottle("Other", true);
    const QString folder = at("games/ATS");
    make(QDir(at(".")).relativeFilePath(BottleLayout::gameExecutable(folder, GameKind::ats)));
    GameProfile profile;
    profile.bottle = other;
    profile.directory = folder;
    storeProfile(GameKind::ats, profile);
    auto m = model();
    ASSERT_EQ(m->statusText(), L("A játék telepítése szükséges"));
    QStringList told;
    QObject::connect(m.get(), &LauncherModel::modelChanged, [&] { told << m->statusText(); });

    m->setGame(GameKind::ats);

    EXPECT_EQ(m->gameDirectory(), folder);
    // One entry means that the switch told its observers once, after the profile's folder was in
    // place; a notification from the step before would add the installation line in front.
    EXPECT_EQ(told, QStringList{L("Indításra kész")});
}

// One model serves both cases, so the second also shows that the first run left no hidden flag
// behind.
TEST_F(LauncherModelTest, TheEndOfARunShowsAHiddenLauncherOnlyWhenAsked) {
    auto m = model();
    struct Case {
        bool restore;
        int unhides;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        unhides = 0;
        m->windowPreferences().setRestoreOnExit(c.restore);
        setRunning(*m, true);
        setHiddenForGame(*m);
        setRunning(*m, false);
        EXPECT_EQ(unhides, c.unhides);
        // The flag is cleared even when the launcher was not asked to come back; left set, it
        // would carry over into the next run.
        EXPECT_FALSE(hiddenForGame(*m));
        setRunning(*m, false); // no fall from true: nothing
        EXPECT_EQ(unhides, c.unhides);
    }
}

// Pins the layout that paths are built from: the CLI inside the bundle, the launcher's data below
// the application support folder and the logs below the documents folder.
TEST_F(LauncherModelTest, PathsOfTheMachine) {
    auto m = model();
    const QString cli = at("App.app/Contents/Resources/CLI");
    EXPECT_EQ(m->cliDirectory(), cli);
    EXPECT_EQ(m->cliPath(), cli + "/haulnet-cli");
    EXPECT_EQ(m->injectorPath(), cli + "/_internal/haulnet_cli/haulnet-cli.exe");
    EXPECT_EQ(m->applicationDataDirectory(), paths.applicationSupport + "/Haulnet Mac Launcher");
    EXPECT_EQ(m->modsDirectory(), paths.applicationSupport + "/Haulnet Mac Launcher/Haulnet");
    EXPECT_EQ(m->gameLogURL(), paths.documents + "/Euro Truck Simulator 2/game.log.txt");
    EXPECT_EQ(m->multiplayerLogDirectory(), paths.documents + "/Zelvor/logs");
    EXPECT_EQ(m->winePath(), paths.crossOverWine);
    EXPECT_TRUE(m->checks()[4].ok());

    m->openDataFolder();
    EXPECT_TRUE(QFileInfo(m->applicationDataDirectory()).isDir());
    // Qt keeps each class of permissions in one hex digit: owner, current user, group, others.
    // 0x7700 therefore means full access for the first two and none for group and others.
    EXPECT_EQ(QFileInfo(m->applicationDataDirectory()).permissions() & 0x7777, 0x7700)
        << "the data folder is its owner's only";
    EXPECT_EQ(openedFolders, QStringList{m->applicationDataDirectory()});
}

// A console line is told to the console's observers only: observers of the
// rest of the model re-read the readiness checks from the file system.
TEST_F(LauncherModelTest, AConsoleLineWakesOnlyTheConsolesObservers) {
    auto m = model();
    // From here on this counter hides the fixture's model() method, so the model has to be built
    // before it is declared.
    int model = 0;
    int console = 0;
    QObject::connect(m.get(), &LauncherModel::modelChanged, [&] { ++model; });
    QObject::connect(m.get(), &LauncherModel::logTextChanged, [&] { ++console; });
    appendLog(*m, "Updating mod files\n");
    EXPECT_EQ(console, 1);
    EXPECT_EQ(model, 0);
}

// The length of the text a new model starts with is known only at run time, so a case gives a
// function that works out the repeats from it.
struct ConsoleCase {
    const char* name;
    QString filler;
    // How often the filler follows the console's first text of `initial`
    // characters before the final "z" is appended.
    std::function<qsizetype(qsizetype initial)> repeats;
    // Whether appending the final "z" must cut the text down to its last 150000 characters.
    bool trimmed;
};

class Console : public LauncherModelTest, public testing::WithParamInterface<ConsoleCase> {};

// The console keeps its last 150000 characters once it reaches 200001;
// characters are user-perceived ones, so a CRLF pair counts once.
TEST_P(Console, KeepsItsEndOnceItReachesTheLimit) {
    const auto& c = GetParam();
    auto m = model();
    const qsizetype initial = m->logText().size();
    const qsizetype repeats = c.repeats(initial);
    appendLog(*m, c.filler.repeated(repeats));
    // Appended separately so that the limit is crossed by exactly one character.
    appendLog(*m, "z");
    // QString::size() counts UTF-16 units, so a CRLF pair adds two here although the limit counts
    // it once.
    EXPECT_EQ(m->logText().size(), c.trimmed ? 150000 : initial + c.filler.size() * repeats + 1);
    EXPECT_TRUE(m->logText().endsWith("z"));
}

// With i initial characters, the first case ends at i + (199999 - i) + 1 = 200000 and stays whole;
// the second ends at 200001 and is cut. The pairs add 200002 units but only 100001 characters,
// which stays below the limit, so nothing is cut.
INSTANTIATE_TEST_SUITE_P(LauncherModel, Console,
                         testing::Values(ConsoleCase{"OneBelowTheLimit", "a",
                                                     [](qsizetype i) { return 199999 - i; }, false},
                                         ConsoleCase{"AtTheLimit", "a",
                                                     [](qsizetype i) { return 200000 - i; }, true},
                                         ConsoleCase{"CrlfPairsCountOnce", "\r\n",
                                                     [](qsizetype) { return 100001; }, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace hn
