/*
 * Checks how the launcher's settings are turned into a SettingsTransfer record and how such a
 * record is applied again. settingsSnapshot() brings the stored profile up to date and fills in a
 * game that has none; importSettings() validates the record, refuses while the model is busy, and
 * otherwise replaces both profiles before telling observers. Tests usually take a snapshot, edit
 * it and import it, so each record starts out complete for both games.
 */
#include "LauncherModelTest.h"

#include "engine/l10n/L.h"
#include "engine/profile/WindowPreferences.h"

#include <utility>

namespace hn {
namespace {

// These are the keys of the record's profiles and also the values of its game field, so they must
// match the stored game names exactly.
const QString ets2Name = QStringLiteral("Euro Truck Simulator 2");
const QString atsName = QStringLiteral("American Truck Simulator");

// hide and restore are set to the opposite of the start defaults, false and true, so that an
// import which skipped them would show.
GameProfile profileWith(const QString& bottle, const QString& size, bool skipIntro) {
    GameProfile profile;
    profile.bottle = bottle;
    profile.desktopSize = size;
    profile.skipIntro = skipIntro;
    profile.hide = true;
    profile.restore = false;
    return profile;
}

TEST_F(LauncherModelTest, ASnapshotCarriesBothGamesWithoutStoringTheDefaultOne) {
    const QString steam = bottle("Steam", true);
    auto m = model();
    m->setDesktopSize("2560x1440");

    // The favourites are passed out of order, as 42, 7, 19, and the record must hold them sorted.
    const SettingsTransfer record = m->settingsSnapshot({42, 7, 19}, AppLanguage::hungarian);

    EXPECT_EQ(record.schema, 1);
    EXPECT_EQ(record.language, "hu");
    EXPECT_EQ(record.game, ets2Name);
    EXPECT_EQ(record.favorites, (QList<qint64>{7, 19, 42}));
    EXPECT_EQ(record.profiles.value(ets2Name).desktopSize, "2560x1440"); // the live values
    // A game without a profile is exported with default values and the currently selected bottle,
    // not left out of the record.
    GameProfile expected;
    expected.bottle = steam;
    EXPECT_EQ(record.profiles.value(atsName), expected);
    // Filling in that profile for the record must not save it as a side effect.
    EXPECT_FALSE(storedProfile(GameKind::ats));
    EXPECT_NO_THROW(record.validate());
}

TEST_F(LauncherModelTest, ASnapshotCarriesWindowOptionsSetOnThePreferencesThemselves) {
    bottle("Steam", true);
    auto m = model();
    // Set on the preferences object, as the window does, so no profile save follows.
    m->windowPreferences().setHideOnLaunch(true);
    m->windowPreferences().setRestoreOnExit(false);

    // The snapshot has to save the live window options before it reads the profiles; otherwise the
    // record would carry the old stored values.
    const SettingsTransfer record = m->settingsSnapshot({}, AppLanguage::english);

    EXPECT_TRUE(record.profiles.value(ets2Name).hide);
    EXPECT_FALSE(record.profiles.value(ets2Name).restore);
    EXPECT_EQ(storedProfile(GameKind::ets2), record.profiles.value(ets2Name)) << "stored first";
}

TEST_F(LauncherModelTest, ASnapshotNeverBuildsARecordItsOwnRulesRefuse) {
    auto m = model();
    // A relative path with a line break in it is not acceptable in a record. The snapshot leaves
    // the bottle empty instead of failing.
    m->setSelectedBottlePath("relative/bottle\n");

    const SettingsTransfer record = m->settingsSnapshot({}, AppLanguage::english);

    EXPECT_NO_THROW(record.validate());
    // The game without a profile takes over the selected bottle, so the unusable path has to be
    // dropped here as well.
    EXPECT_EQ(record.profiles.value(atsName).bottle, QString());
    EXPECT_EQ(record.profiles.value(ets2Name).bottle, QString());
}

TEST_F(LauncherModelTest, AnImportSwitchesTheGameAndAppliesItsProfile) {
    bottle("Steam", true);
    const QString other = bottle("Other");
    auto m = model();
    SettingsTransfer record = m->settingsSnapshot({}, AppLanguage::english);
    record.game = atsName;
    record.profiles[atsName] = profileWith(other, "1280x720", false);
    // The size differs from the live 1920x1080. An ordinary game switch would first save the live
    // values for ets2 and so overwrite this imported profile.
    record.profiles[ets2Name] = profileWith(other, "1600x900", true);

    m->importSettings(record);

    EXPECT_EQ(m->game(), GameKind::ats);
    EXPECT_EQ(defaults->snapshot().value("game"), QVariant(atsName));
    EXPECT_EQ(m->selectedBottlePath(), other);
    EXPECT_EQ(m->desktopSize(), "1280x720");
    EXPECT_FALSE(m->skipIntro());
    EXPECT_TRUE(m->windowPreferences().hideOnLaunch());
    EXPECT_FALSE(m->windowPreferences().restoreOnExit());
    EXPECT_EQ(storedProfile(GameKind::ats), record.profiles[atsName]);
    // The game left behind keeps the imported profile, not the live values of before.
    EXPECT_EQ(storedProfile(GameKind::ets2), record.profiles[ets2Name]);
}

// The views re-read the whole model, the readiness checks among it, at each change they are
// told of: an import tells them once, with every imported value and the line of the checks as
// they now stand, never a half-applied state.
TEST_F(LauncherModelTest, AnImportIsToldOnceWithEverythingApplied) {
    bottle("Steam", true);
    const QString other = bottle("Other", true);
    const QString folder = at("games/ATS");
    // The game is installed only in the profile's own folder, so the ready line can appear only
    // once that folder is applied.
    make(QDir(at(".")).relativeFilePath(BottleLayout::gameExecutable(folder, GameKind::ats)));
    auto m = model();
    ASSERT_EQ(m->statusText(), L("A játék telepítése szükséges"));
    SettingsTransfer record = m->settingsSnapshot({}, AppLanguage::english);
    record.game = atsName;
    record.profiles[atsName] = profileWith(other, "1280x720", false);
    record.profiles[atsName].directory = folder;

    // The values are copied while the signal is being delivered; reading them after the import
    // would hide a half-applied state.
    struct Seen {
        QString signal;
        GameKind game;
        QString bottle;
        QString size;
        QString directory;
        QString status;
    };
    QList<Seen> seen;
    const auto look = [&](const char* signal) {
        seen << Seen{signal,           m->game(),          m->selectedBottlePath(),
                     m->desktopSize(), m->gameDirectory(), m->statusText()};
    };
    // Connected after the snapshot, so that only the import's own signals are counted.
    QObject::connect(m.get(), &LauncherModel::modelChanged, [&] { look("model"); });
    QObject::connect(m.get(), &LauncherModel::gameChanged, [&] { look("game"); });
    QObject::connect(m.get(), &LauncherModel::desktopSizeChanged, [&] { look("size"); });

    m->importSettings(record);

    // One signal each for the game, the size and the model. The general one comes last; the order
    // of the other two is left open.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.last().signal, "model");
    for (const Seen& each : seen) {
        SCOPED_TRACE(each.signal.toStdString());
        EXPECT_EQ(each.game, GameKind::ats);
        EXPECT_EQ(each.bottle, other);
        EXPECT_EQ(each.size, "1280x720");
        EXPECT_EQ(each.directory, folder);
        EXPECT_EQ(each.status, L("Indításra kész"));
    }
}

// A view that answers a told change by setting something (a picker's write-back) sets it on
// the imported values, and that change is kept and told in its turn.
TEST_F(LauncherModelTest, AChangeMadeWhileAnImportIsToldIsKept) {
    bottle("Steam", true);
    auto m = model();
    SettingsTransfer record = m->settingsSnapshot({}, AppLanguage::english);
    record.game = atsName;
    record.profiles[atsName].desktopSize = "1280x720";
    bool answered = false;
    QObject::connect(m.get(), &LauncherModel::gameChanged, [&] {
        // std::exchange sets the flag and returns its old value: false the first time, so the
        // handler goes on, and true from then on. The flag is set before the nested change, so a
        // repeated signal cannot start another one.
        if (std::exchange(answered, true))
            return;
        // The imported size must already be in place when the game change is told, or the import
        // would later overwrite the answer given here.
        EXPECT_EQ(m->desktopSize(), "1280x720");
        m->setDesktopSize("2560x1440");
    });
    QStringList sizesTold;
    QObject::connect(m.get(), &LauncherModel::modelChanged, [&] { sizesTold << m->desktopSize(); });

    m->importSettings(record);

    ASSERT_TRUE(answered);
    EXPECT_EQ(m->desktopSize(), "2560x1440");
    EXPECT_EQ(storedProfile(GameKind::ats)->desktopSize, "2560x1440");
    // The nested set tells its change first and the import tells its own afterwards. Both read the
    // new size, so 1280x720 never appears in the list.
    EXPECT_EQ(sizesTold, (QStringList{"2560x1440", "2560x1440"}));
}

// Setting the current game again stores nothing, so an import cannot depend on a game change to
// get its profile applied.
TEST_F(LauncherModelTest, AnImportOfTheCurrentGameStillAppliesItsProfile) {
    bottle("Steam", true);
    auto m = model();
    SettingsTransfer record = m->settingsSnapshot({}, AppLanguage::english);
    record.profiles[ets2Name].desktopSize = "1280x720";

    m->importSettings(record);

    EXPECT_EQ(m->game(), GameKind::ets2);
    EXPECT_EQ(m->desktopSize(), "1280x720");
    EXPECT_EQ(storedProfile(GameKind::ets2)->desktopSize, "1280x720");
}

// Each case either makes the model busy or spoils the record, and expects the matching error kind.
// An empty function means that the step is skipped.
TEST_F(LauncherModelTest, ABusyOrInvalidImportChangesNothing) {
    bottle("Steam", true);
    const struct {
        const char* name;
        std::function<void(LauncherModel&)> busy;
        std::function<void(SettingsTransfer&)> spoil;
        SettingsTransferErrorKind kind;
    } cases[] = {
        {"running", [](LauncherModel& m) { setRunning(m, true); }, {},
         SettingsTransferErrorKind::userCancelled},
        {"updateSession", [](LauncherModel& m) { m.setUpdateSessionActive(true); }, {},
         SettingsTransferErrorKind::userCancelled},
        {"setup", [](LauncherModel& m) { m.setSetupActive(true); }, {},
         SettingsTransferErrorKind::userCancelled},
        {"compatibilityPrompt",
         [](LauncherModel& m) { setPendingCompatibility(m, CompatibilityResult{}); }, {},
         SettingsTransferErrorKind::userCancelled},
        {"invalidRecord", {}, [](SettingsTransfer& r) { r.favorites = {0}; },
         SettingsTransferErrorKind::corrupt},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh model because the busy state would otherwise carry over. The
        // store stays the same, so anything written by a failed import would also reach the next
        // case.
        auto m = model();
        SettingsTransfer record = m->settingsSnapshot({}, AppLanguage::english);
        // The record differs from the live state in both game and size, so a partly applied import
        // would be noticed below.
        record.game = atsName;
        record.profiles[ets2Name].desktopSize = "1280x720";
        if (c.spoil)
            c.spoil(record);
        if (c.busy)
            c.busy(*m);
        // Taken after the busy step, so that only writes made by the import itself can cause a
        // difference.
        const QVariantMap before = defaults->snapshot();

        try {
            m->importSettings(record);
            // Reached only if the import did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.name << ": imported";
        } catch (const SettingsTransferError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
        }
        EXPECT_EQ(defaults->snapshot(), before) << c.name;
        EXPECT_EQ(m->game(), GameKind::ets2) << c.name;
        EXPECT_EQ(m->desktopSize(), "1920x1080") << c.name;
    }
}

TEST_F(LauncherModelTest, AnExportImportedAfterChangesGivesTheFirstStateBack) {
    const QString steam = bottle("Steam", true);
    const QString other = bottle("Other");
    auto m = model();
    m->setDesktopSize("1600x900");
    m->setGame(GameKind::ats);
    m->setSkipIntro(false);
    const SettingsTransfer exported = m->settingsSnapshot({5}, AppLanguage::german);
    // Goes through the JSON text and back, so the comparison at the end also covers encoding and
    // decoding.
    const SettingsTransfer decoded =
        SettingsTransfer::decode(QJsonDocument(exported.toJson()).toJson());

    // Moves the bottle, the intro option, the game and the ets2 size away from the exported state,
    // leaving the import something to restore in both profiles.
    m->setSelectedBottlePath(other);
    m->setSkipIntro(true);
    m->setGame(GameKind::ets2);
    m->setDesktopSize("2560x1440");
    m->importSettings(decoded);

    EXPECT_EQ(m->game(), GameKind::ats);
    EXPECT_EQ(m->selectedBottlePath(), steam);
    EXPECT_FALSE(m->skipIntro());
    // Comparing whole records also covers the profile of the game not selected, here the 1600x900
    // of ets2. The favourites and the language come from the arguments, so they must be the same
    // as in the export.
    EXPECT_EQ(m->settingsSnapshot({5}, AppLanguage::german), exported);
}

} // namespace
} // namespace hn
