/*
 * Imports settings into a launcher whose parts share one defaults file, and checks that the file
 * ends up with the old settings or the imported ones and nothing between. SetUp exports from one
 * launcher, sets up a second one differently and records its stored state as `before`. One test
 * then kills the import at each step of its writes in child processes and reads the file
 * afterwards. The other makes the store's final rename fail and checks that the card, the models,
 * the store and the file agree on the old settings.
 */
#include "engine/l10n/L10n.h"
#include "engine/l10n/LanguageSettings.h"
#include "engine/model/LauncherModel.h"
#include "kit/BuildPaths.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileUserDefaults.h"
#include "platform/fakes/FakePanels.h"
#include "services/servers/ServerListModel.h"
#include "support/ForkedWork.h"
#include "ui/app/LauncherServerList.h"
#include "ui/app/LauncherSettingsModel.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/settings/GameProfileView.h"
#include "ui/viewmodels/settings/SettingsTransferView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn {
namespace {

// The settings cards over the real model, language settings and server list, all on one
// file store, as the application has them.
struct StoredLauncher {
    StoredLauncher(const QString& home, const QString& storePath)
        : store(std::make_shared<FileUserDefaults>(storePath)) {
        // Must come before the language settings are made: they take no store and find this one
        // through the standard defaults.
        UserDefaults::setStandard(store);
        LauncherModelSetup setup;
        setup.paths.home = home;
        setup.paths.applicationSupport = home + "/.local/share";
        setup.paths.documents = home + "/Documents";
        setup.paths.temporary = home + "/tmp";
        setup.paths.bottlesFolder = home + "/.cxoffice";
        setup.defaults = store.get();
        setup.bundle = Bundle(home + "/App.app");
        model = std::make_unique<LauncherModel>(setup);
        language = std::make_unique<LanguageSettings>();
        servers = std::make_unique<ServerListModel>(*store);
        serverList = std::make_unique<LauncherServerList>(*servers);
        settings = std::make_unique<LauncherSettingsModel>(*model, *language, *serverList);
        transfer = std::make_unique<SettingsTransferView>(shell, *settings, panels);
    }
    // Takes the file store out of the standard defaults, so the next launcher or test does not
    // write to this one's file through them.
    ~StoredLauncher() { UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>()); }

    // Imports the file at `path`; the outcome's key.
    QString import(const QString& path) {
        panels.answer = path;
        transfer->chooseImport();
        // A refused file raises no confirmation. The key is then that of the failure, or an empty
        // string if the card has no result.
        if (!transfer->showConfirmation())
            return transfer->result() ? transfer->result()->key() : QString();
        transfer->apply();
        return transfer->result()->key();
    }

    // The store comes first because the model has a plain pointer to it and the server list a
    // reference; being destroyed last, it outlives both.
    std::shared_ptr<FileUserDefaults> store;
    ScriptedShellModel shell;
    FakePanels panels;
    std::unique_ptr<LauncherModel> model;
    std::unique_ptr<LanguageSettings> language;
    std::unique_ptr<ServerListModel> servers;
    std::unique_ptr<LauncherServerList> serverList;
    std::unique_ptr<LauncherSettingsModel> settings;
    std::unique_ptr<SettingsTransferView> transfer;
};

class SettingsImportStoreTest : public testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        ASSERT_TRUE(root.isValid());
        // The settings to import: exported from a launcher set up one way...
        {
            // This launcher has its own store file. The block ends it before the next one starts,
            // since both set the standard defaults of the process.
            StoredLauncher launcher(home(), root.filePath("other.json"));
            GameProfileView profile(launcher.shell, *launcher.settings);
            profile.setDesktopSize("1600x900");
            profile.setSkipIntro(false);
            launcher.language->setLanguage(AppLanguage::german);
            launcher.servers->replaceFavorites({4, 2});
            launcher.panels.answer = importPath();
            launcher.transfer->exportSettings();
            ASSERT_EQ(launcher.transfer->result()->key(), "transfer.saved");
        }
        // ...into one set up another way.
        {
            StoredLauncher launcher(home(), storePath());
            GameProfileView profile(launcher.shell, *launcher.settings);
            profile.setDesktopSize("2560x1440");
            launcher.language->setLanguage(AppLanguage::hungarian);
            launcher.servers->replaceFavorites({99});
        }
        // The state to keep is the one a start leaves.
        StoredLauncher{home(), storePath()};
        before = storedSettings();
        beforeBytes = fileBytes(storePath());
    }
    // The hook is shared by the whole process, so it is cleared here too, in case a test ended
    // before it could do so.
    void TearDown() override { AtomicFile::setStepHook(nullptr); }

    QString home() const { return root.filePath("home"); }
    QString storePath() const { return root.filePath("config/defaults.json"); }
    QString importPath() const { return root.filePath("Haulnet-Settings.json"); }
    // Opens the file anew on each call, so it shows what is on disk and not what a running
    // launcher holds in memory.
    QVariantMap storedSettings() const { return FileUserDefaults(storePath()).snapshot(); }
    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Puts back the exact bytes without going through the store under test, so a run starts from
    // the same file whatever the last kill left.
    void restoreStore() const {
        QFile::remove(storePath());
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(beforeBytes);
    }

    QTemporaryDir root;
    QVariantMap before;
    QByteArray beforeBytes;
};

// The import killed at every step of its writes (the backup and the store): the store holds
// the settings from before or the imported ones, never a mix.
TEST_F(SettingsImportStoreTest, AKillAtAnyWriteLeavesTheOldSettingsOrTheImportedOnes) {
    const auto importWithKillAt = [this](int n) {
        // The launcher is complete before the kill is set, so the steps counted are those of the
        // import and not of the start.
        StoredLauncher launcher(home(), storePath());
        test::killAtStep(n);
        return launcher.import(importPath()) == "transfer.applied";
    };
    // With 0 nothing is killed. This full run in a child shows what a finished import leaves on
    // disk, and that becomes `after`.
    ASSERT_EQ(test::runForked([&] { return importWithKillAt(0); }), test::WorkEnd::finished);
    const QVariantMap after = storedSettings();
    // If the two states were equal, the check for old or new below could not tell them apart.
    ASSERT_NE(after, before);
    EXPECT_EQ(after.value("appLanguage"), QVariant(QStringLiteral("de")));

    int oldOnes = 0;
    int newOnes = 0;
    const int kills = test::killAtEveryStep([this] { restoreStore(); }, importWithKillAt,
                                            [&](int n) {
                                                SCOPED_TRACE(n);
                                                const QVariantMap found = storedSettings();
                                                // Whole maps are compared, so a store with the new
                                                // language and the old favourites matches neither
                                                // and fails.
                                                EXPECT_TRUE(found == before || found == after);
                                                (found == before ? oldOnes : newOnes) += 1;
                                            });
    EXPECT_GT(kills, 0);
    // Both outcomes must occur: a kill during the backup comes before the store is touched, and a
    // kill after the store's rename finds the new settings there.
    EXPECT_GT(oldOnes, 0);
    EXPECT_GT(newOnes, 0);
    std::printf("[ killed ] %d times, once at every step of the import's writes\n", kills);
}

TEST_F(SettingsImportStoreTest, AnImportTheStoreCannotKeepSaysSoAndKeepsTheSettings) {
    StoredLauncher launcher(home(), storePath());
    const QString desktopSize = launcher.model->desktopSize();
    // The backup is written; the store is not.
    AtomicFile::setStepHook([this](AtomicFile::Step step, const QString& path) {
        // A number other than 0 makes the step fail with that error. Only the rename onto the
        // store's own path gets EROFS, the error for a read-only file system; the backup's rename
        // gets 0 and goes through.
        return step == AtomicFile::Step::rename && path == storePath() ? EROFS : 0;
    });
    // Catches what is written to the error output during the failing save, to keep it out of the
    // test's log; the text is not checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher.import(importPath()), "transfer.notSaved");
    testing::internal::GetCapturedStderr();
    AtomicFile::setStepHook(nullptr);

    // In the language of the settings kept.
    L10n::setDefaultBundle(Bundle(QString::fromStdString(testkit::BuildPaths::bundleDir())));
    // The import file is German, so a Hungarian text shows that the language was not switched, or
    // was switched back.
    EXPECT_EQ(launcher.transfer->resultText(),
              QString::fromUtf8("A beállításokat nem sikerült menteni, ezért semmi sem lett "
                                "importálva; a beállításaid a régiek maradtak. Ellenőrizd, hogy "
                                "van-e hely a lemezen, és írható-e a beállítások mappája."));
    L10n::setDefaultBundle(std::nullopt);
    // The old values are checked in the models, then in the store's memory, then in the file, as a
    // failed save could leave any of them ahead of the others.
    EXPECT_EQ(launcher.model->desktopSize(), desktopSize);
    EXPECT_EQ(launcher.language->language(), AppLanguage::hungarian);
    EXPECT_EQ(launcher.servers->favorites(), (QSet<qint64>{99}));
    EXPECT_EQ(launcher.store->snapshot(), before);
    EXPECT_EQ(storedSettings(), before);
}

} // namespace
} // namespace hn
