// A new user's first start, over the real launcher model on a machine of its
// own, driven through the window as a user drives it: the setup wizard from
// the language to the final check, then the settings page's export, a few
// changes, and the import of the export.
#include "engine/l10n/L.h"
#include "engine/l10n/LanguageSettings.h"
#include "engine/profile/WindowPreferences.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/walk/RealLauncherWindow.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn {
namespace {

using namespace std::chrono_literals;

// What the user set up, as the launcher keeps it.
struct SettingsState {
    AppLanguage language;
    GameKind game;
    QString bottle;
    QString gameDirectory;
    bool skipIntro;
    QString desktopSize;
    bool hideOnLaunch;
    QSet<qint64> favorites;

    bool operator==(const SettingsState&) const = default;
};

class FirstStartWalkTest : public testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        ASSERT_TRUE(launcher.open());
    }

    QQuickItem* named(const char* name) { return launcher.named(QString::fromLatin1(name)); }
    // A user's click on the control showing `key`'s text in the current
    // language, a moment after the last one.
    void clickText(const char* key) {
        QQuickItem* control = launcher.control(L(QString::fromUtf8(key)));
        ASSERT_NE(control, nullptr) << "no control shows " << key;
        launcher.click(control);
        launcher.advanceClock(1s);
    }
    void clickNamed(const char* name) {
        QQuickItem* item = named(name);
        ASSERT_NE(item, nullptr) << "nothing named " << name;
        launcher.click(item);
        launcher.advanceClock(1s);
    }
    void pick(const char* picker, int row) {
        ASSERT_TRUE(launcher.pick(named(picker), row)) << picker << " row " << row;
        launcher.advanceClock(1s);
    }
    // A text the item named `place` shows right now.
    bool shownIn(const char* place, const QString& text) {
        QQuickItem* within = named(place);
        return within && !launcher
                              .items([&](QQuickItem* item) {
                                  return item->property("text").toString() == text &&
                                         test::driver_detail::shown(item) &&
                                         within->isAncestorOf(item);
                              })
                              .isEmpty();
    }
    QString counter() {
        QQuickItem* shown = named("setupCounter");
        return shown ? shown->property("text").toString() : QString();
    }
    SettingsState state() const {
        LauncherModel& model = *launcher.model;
        return {launcher.app->languageSettings().language(),
                model.game(),
                model.selectedBottlePath(),
                model.gameDirectory(),
                model.skipIntro(),
                model.desktopSize(),
                model.windowPreferences().hideOnLaunch(),
                launcher.servers.favorites()};
    }

    test::RealLauncherWindow launcher;
};

TEST_F(FirstStartWalkTest, TheSetupThenAnExportChangesAndItsImportBringTheFirstStateBack) {
    LauncherModel& model = *launcher.model;
    // A first start: only the setup, and the model knows it.
    ASSERT_TRUE(launcher.app->window()->showSetup());
    EXPECT_TRUE(model.setupActive());
    EXPECT_FALSE(launcher.app->window()->showMicrophoneIntro());
    EXPECT_EQ(counter(), "1 / 4");

    // Welcome: German, and the whole window speaks it at once.
    pick("setupLanguagePicker", 1);
    ASSERT_EQ(launcher.app->languageSettings().language(), AppLanguage::german);
    EXPECT_NE(launcher.control(QStringLiteral("Einstellungen"), "title"), nullptr)
        << "the sidebar's settings entry is not in German";
    clickText("setup.next");
    EXPECT_EQ(counter(), "2 / 4");

    // Requirements: nothing found, so the bottle is chosen by hand; the
    // checks then pass.
    // The readiness rows speak the new language too.
    EXPECT_TRUE(shownIn("setupWizard", L(QStringLiteral("Nem található a palackban"))))
        << "the Steam row's detail is not in German";
    QQuickItem* bottles = named("setupBottlePicker");
    ASSERT_NE(bottles, nullptr);
    const QVariantList options = bottles->property("model").toList();
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].toMap().value("text").toString(), L(QStringLiteral("Nincs palack")));
    EXPECT_FALSE(model.isReady());
    launcher.panels.answer = launcher.bottlePath;
    clickText("setup.bottle");
    EXPECT_EQ(model.selectedBottlePath(), launcher.bottlePath);
    ASSERT_TRUE(model.isReady()) << model.statusText().toStdString();
    EXPECT_EQ(named("setupBottlePicker")->property("model").toList().size(), 1)
        << "the chosen bottle replaces the no-bottle option";
    clickText("setup.next");

    // Microphone: the system asks, the user allows, the wizard goes on by itself.
    EXPECT_EQ(counter(), "3 / 4");
    clickText("Mikrofon engedélyezése");
    ASSERT_TRUE(launcher.microphone.hasPendingRequest());
    launcher.microphone.answer(true);
    launcher.settle();
    launcher.advanceClock(1s);

    // Final check: ready, and finishing stores the marker and ends the setup.
    EXPECT_EQ(counter(), "4 / 4");
    clickText("setup.finish");
    EXPECT_FALSE(launcher.app->window()->showSetup());
    EXPECT_EQ(named("setupWizard"), nullptr) << "the sheet is gone";
    EXPECT_FALSE(model.setupActive());
    EXPECT_EQ(launcher.defaults().integerValue(ContentViewModel::setupCompletedVersionKey), 1);
    EXPECT_FALSE(launcher.app->window()->showMicrophoneIntro());

    // A favourite server, and the settings page's export.
    launcher.servers.toggleFavorite(7);
    launcher.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(launcher.app->window()->page(), LauncherPage::settings);
    const SettingsState first = state();
    const QString exported = launcher.at(QStringLiteral("Haulnet-Settings.json"));
    launcher.panels.answer = exported;
    clickNamed("exportSettings");
    ASSERT_TRUE(QFile::exists(exported));
    struct stat file {};
    ASSERT_EQ(stat(QFile::encodeName(exported).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);

    // Changes: another language, intro, size and game, other favourites.
    pick("appLanguagePicker", 0);
    EXPECT_TRUE(shownIn("checksPanel", L(QStringLiteral("Telepítve"))))
        << "the readiness rows on the page did not follow the language";
    clickNamed("skipIntro");
    QQuickItem* sizes = named("desktopSizePicker");
    ASSERT_NE(sizes, nullptr);
    pick("desktopSizePicker", sizes->property("currentIndex").toInt() == 0 ? 1 : 0);
    pick("gamePicker", 1);
    launcher.servers.replaceFavorites({99});
    const SettingsState changed = state();
    EXPECT_NE(changed.language, first.language);
    EXPECT_NE(changed.game, first.game);
    EXPECT_NE(changed.favorites, first.favorites);

    // The import: asked first, then applied over a backup.
    launcher.panels.answer = exported;
    clickNamed("importSettings");
    ASSERT_NE(named("importConfirmation"), nullptr);
    clickText("transfer.apply");
    EXPECT_EQ(named("importConfirmation"), nullptr) << "the confirmation is gone";

    const SettingsState back = state();
    EXPECT_EQ(back.language, first.language);
    EXPECT_EQ(back.game, first.game);
    EXPECT_EQ(back.bottle, first.bottle);
    EXPECT_EQ(back.gameDirectory, first.gameDirectory);
    EXPECT_EQ(back.skipIntro, first.skipIntro);
    EXPECT_EQ(back.desktopSize, first.desktopSize);
    EXPECT_EQ(back.favorites, first.favorites);
    EXPECT_TRUE(back == first);
    EXPECT_TRUE(model.isReady());
    const QDir backups(model.applicationDataDirectory() + QStringLiteral("/SettingsBackups"));
    EXPECT_EQ(backups.entryList(QDir::Files).size(), 1);
}

} // namespace
} // namespace hn
