/*
 * Supplies the fixture that the LauncherModel tests run on. SetUp fixes the paths and creates the
 * programs, the helpers add bottles and stored profiles, and model() then builds a model over that
 * state. The store is shared by each model a test builds, so a second one starts from what the
 * first wrote. Desktop requests end up in the recording members, which tests read afterwards.
 */
#pragma once

#include "engine/bottle/BottleLayout.h"
#include "engine/model/LauncherModel.h"
#include "engine/profile/GameProfile.h"
#include "engine/profile/GameProfiles.h"
#include "platform/core/MemoryUserDefaults.h"
#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace hn {

// A machine of its own for every test: a temporary home with a bottles
// folder, CrossOver's programs, a bundle with the built-in CLI, a fresh
// user-defaults store and a desktop that records what it is asked.
class LauncherModelTest : public testing::Test {
protected:
    void SetUp() override {
        // The version checker's network access wants an application object.
        test::coreApplication();
        // A fatal failure in SetUp skips the test body, so no test runs without its temporary
        // folder.
        ASSERT_TRUE(root.isValid());
        // The model gets its store; the standard one, a store of its own, only holds
        // the language that texts are looked up in.
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        paths.home = at("home");
        paths.applicationSupport = at("home/.local/share");
        paths.documents = at("home/Documents");
        paths.temporary = at("tmp");
        paths.crossOverWine = make("cx/bin/wine", true);
        paths.crossOverWineServer = make("cx/bin/wineserver", true);
        // Only the path is set here; the folder appears with the first bottle(), and tests without
        // bottles rely on its absence.
        paths.bottlesFolder = at("home/.cxoffice");
        make("App.app/Contents/Resources/CLI/haulnet-cli", true);
        make("App.app/Contents/Resources/CLI/_internal/haulnet_cli/haulnet-cli.exe");
    }
    // The standard store is global to the process, so a fresh one keeps this test's state from
    // reaching the next.
    void TearDown() override { UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>()); }

    QString at(const QString& relative) const { return root.filePath(relative); }
    // Creates the missing parent folders and an empty file, and returns its absolute path.
    // Existing content is truncated.
    QString make(const QString& relative, bool executable = false) const {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }
    // The empty cxbottle.conf makes the folder a bottle. The flags add empty files where
    // BottleLayout expects Steam and the game; with both, the model reports itself ready.
    QString bottle(const QString& name, bool steam = false, bool ets2 = false) const {
        const QString path = paths.bottlesFolder + "/" + name;
        QDir().mkpath(path);
        QFile(path + "/cxbottle.conf").open(QIODevice::WriteOnly);
        if (steam) {
            QDir().mkpath(QFileInfo(BottleLayout::steamExecutable(path)).path());
            QFile(BottleLayout::steamExecutable(path)).open(QIODevice::WriteOnly);
        }
        if (ets2) {
            const QString exe = BottleLayout::gameExecutable(
                BottleLayout::automaticGameDirectory(path, GameKind::ets2), GameKind::ets2);
            QDir().mkpath(QFileInfo(exe).path());
            QFile(exe).open(QIODevice::WriteOnly);
        }
        return path;
    }

    // Call this after the files, defaults and profiles are in place. The model gets a raw pointer
    // to the store and callbacks that capture the fixture, so it must not outlive the test.
    std::unique_ptr<LauncherModel> model() {
        LauncherModelSetup setup;
        setup.paths = paths;
        setup.defaults = defaults.get();
        setup.bundle = Bundle(at("App.app"));
        setup.desktop.chooseFolder = [this](const QString& title, const QString&,
                                            const FolderPanelStart& start) {
            panelTitles << title;
            panelStarts << start;
            // Read when the panel is opened, so a test can change the answer after building the
            // model.
            return panelAnswer;
        };
        setup.desktop.openFolder = [this](const QString& path) { openedFolders << path; };
        setup.desktop.unhideApplication = [this] { ++unhides; };
        return std::make_unique<LauncherModel>(setup);
    }

    // Reads the profile back from the store, not from the model's live values; nullopt means that
    // no entry was saved for the game.
    std::optional<GameProfile> storedProfile(GameKind game) const {
        GameProfiles stored(*defaults);
        auto values = stored.values();
        auto found = values.find(GameKinds::rawValue(game));
        if (found == values.end())
            return std::nullopt;
        return *found;
    }
    // Plays the part of an earlier session, so it belongs before model().
    void storeProfile(GameKind game, const GameProfile& profile) {
        GameProfiles(*defaults).save(profile, game);
    }

    // The model's own operations that the launch road uses.
    static void setRunning(LauncherModel& m, bool running) { m.setIsRunning(running); }
    static void setHiddenForGame(LauncherModel& m) { m.m_hiddenForGame = true; }
    static bool hiddenForGame(const LauncherModel& m) { return m.m_hiddenForGame; }
    static void appendLog(LauncherModel& m, const QString& text) { m.appendLog(text); }
    static LaunchIssue missingRequirement(const LauncherModel& m) { return m.missingRequirement(); }
    static void setPendingCompatibility(LauncherModel& m,
                                        std::optional<CompatibilityResult> result) {
        m.setPendingCompatibility(std::move(result));
    }

    // Declared first and thus destroyed last; its destruction removes the whole tree.
    QTemporaryDir root;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    PlatformPaths paths;
    // Without a value the panel counts as cancelled, which is the initial state.
    std::optional<QString> panelAnswer;
    QStringList panelTitles;
    QList<FolderPanelStart> panelStarts;
    QStringList openedFolders;
    int unhides = 0;
};

} // namespace hn
