/*
 * Runs the settings cards against a real launcher model to prove that a change made on a card
 * reaches the stored defaults, the current game's profile and the server favourites. SetUp builds
 * the chain from the bottom up: defaults, model, language, servers, then the settings model that
 * joins them. The views under test are made inside the tests, on a scripted shell and, for
 * transfers, fake panels. One test follows a window option down to its key; the other exports,
 * changes the settings, imports and compares.
 */
#include "ui/app/LauncherSettingsModel.h"

#include "engine/l10n/LanguageSettings.h"
#include "engine/model/LauncherModel.h"
#include "engine/profile/GameProfiles.h"
#include "engine/profile/WindowPreferences.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakePanels.h"
#include "services/servers/ServerListModel.h"
#include "ui/app/LauncherServerList.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/settings/GameProfileView.h"
#include "ui/viewmodels/settings/SettingsTransferView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

// The cards over the real model, its window preferences, the language
// settings and the server list, in a temporary home.
class LauncherSettingsModelTest : public testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        ASSERT_TRUE(root.isValid());
        // LanguageSettings is built below without a store argument, so the standard defaults are
        // replaced before it exists. A fresh memory store also keeps one test's language out of
        // the next.
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        LauncherModelSetup setup;
        setup.paths.home = root.filePath("home");
        setup.paths.applicationSupport = root.filePath("home/.local/share");
        setup.paths.documents = root.filePath("home/Documents");
        setup.paths.temporary = root.filePath("tmp");
        setup.paths.bottlesFolder = root.filePath("home/.cxoffice");
        setup.defaults = &defaults;
        setup.bundle = Bundle(root.filePath("App.app"));
        model = std::make_unique<LauncherModel>(setup);
        language = std::make_unique<LanguageSettings>();
        servers = std::make_unique<ServerListModel>(defaults);
        serverList = std::make_unique<LauncherServerList>(*servers);
        settings = std::make_unique<LauncherSettingsModel>(*model, *language, *serverList);
    }
    void TearDown() override { UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>()); }

    // Declaration order matters: members are destroyed in reverse, so the settings model goes
    // before the model, language and server list it was built on, and the model before the
    // defaults it was given by pointer.
    QTemporaryDir root;
    MemoryUserDefaults defaults;
    std::unique_ptr<LauncherModel> model;
    std::unique_ptr<LanguageSettings> language;
    std::unique_ptr<ServerListModel> servers;
    std::unique_ptr<LauncherServerList> serverList;
    std::unique_ptr<LauncherSettingsModel> settings;
    ScriptedShellModel shell;
};

TEST_F(LauncherSettingsModelTest, AWindowOptionLandsInItsOwnKeyAndInTheCurrentProfile) {
    GameProfileView profile(shell, *settings);
    profile.setHideOnLaunch(true);
    profile.setRestoreOnExit(false);

    EXPECT_EQ(defaults.value(WindowPreferences::hideKey), QVariant(true));
    EXPECT_EQ(defaults.value(WindowPreferences::restoreKey), QVariant(false));
    // The option has to be in two places: under its own key, checked above, and in the profile
    // stored for the game that is selected now.
    const std::optional<GameProfile> stored = model->profiles().profile(model->game());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->hide);
    EXPECT_FALSE(stored->restore);
}

TEST_F(LauncherSettingsModelTest, AnExportImportedAfterChangesBringsTheFirstStateBack) {
    FakePanels panels;
    SettingsTransferView transfer(shell, *settings, panels);
    GameProfileView profile(shell, *settings);
    servers->replaceFavorites({4, 2});
    profile.setDesktopSize("1600x900");
    language->setLanguage(AppLanguage::german);
    panels.answer = root.filePath("export.json");
    transfer.exportSettings();
    ASSERT_EQ(transfer.result()->key(), "transfer.saved");

    // Size, language and favourites set before the export now get other values, so a value the
    // import failed to bring back would show.
    profile.setDesktopSize("2560x1440");
    profile.setSkipIntro(false);
    language->setLanguage(AppLanguage::hungarian);
    servers->replaceFavorites({99});
    transfer.chooseImport();
    // Choosing the file only prepares the import; nothing is changed until apply().
    ASSERT_TRUE(transfer.showConfirmation());
    transfer.apply();

    EXPECT_EQ(transfer.result()->key(), "transfer.applied");
    EXPECT_EQ(model->desktopSize(), "1600x900");
    // The test never set this before the export, so true is the starting value, and it has to
    // travel in the file like the values set by hand.
    EXPECT_TRUE(model->skipIntro());
    EXPECT_EQ(language->language(), AppLanguage::german);
    EXPECT_EQ(servers->favorites(), (QSet<qint64>{2, 4}));
    // One apply() leaves one backup.
    EXPECT_EQ(
        QDir(model->applicationDataDirectory() + "/SettingsBackups").entryList(QDir::Files).size(),
        1);
}

} // namespace
} // namespace hn
