#pragma once

#include "engine/bottle/BottleLayout.h"
#include "engine/l10n/L10n.h"
#include "engine/model/LauncherModel.h"
#include "kit/BuildPaths.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "services/diagnostics/DiagnosticsInputs.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/LauncherGamesModel.h"
#include "ui/app/LauncherModelShell.h"
#include "ui/app/LauncherSettingsModel.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/servers/ScriptedServerList.h"
#include "ui/support/WindowDriver.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <memory>

namespace hn::test {

// The whole window over the real launcher model, with the built bundle's
// texts, on a machine of its own: a
// temporary home with nothing stored and no bottle in the bottles folder,
// CrossOver's programs, a bundle with the built-in CLI, and a bottle with
// Windows Steam and the game somewhere the scan does not look, so the user
// has to choose it by hand. The folder and file panels answer with
// `panels.answer`; the microphone is not yet decided.
class RealLauncherWindow : public WindowDriver {
public:
    RealLauncherWindow() {
        // One store for everything, as in the program: the language lives in the standard one.
        UserDefaults::setStandard(store);
        // The texts come from the built bundle's tables, as the program's do.
        L10n::setDefaultBundle(
            Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
        paths.home = at("home");
        paths.applicationSupport = at("home/.local/share");
        paths.documents = at("home/Documents");
        paths.temporary = at("tmp");
        paths.crossOverWine = make("cx/bin/wine", true);
        paths.crossOverWineServer = make("cx/bin/wineserver", true);
        paths.bottlesFolder = at("home/.cxoffice");
        QDir().mkpath(paths.bottlesFolder);
        make("App.app/Contents/Resources/CLI/haulnet-cli", true);
        make("App.app/Contents/Resources/CLI/_internal/haulnet_cli/haulnet-cli.exe");
        bottlePath = at("elsewhere/Trucking");
        make(BottleLayout::configurationFile(bottlePath).mid(root.path().size() + 1));
        make(BottleLayout::steamExecutable(bottlePath).mid(root.path().size() + 1));
        const QString game = BottleLayout::gameExecutable(
            BottleLayout::automaticGameDirectory(bottlePath, GameKind::ets2), GameKind::ets2);
        make(game.mid(root.path().size() + 1));
    }

    // Builds the model and shows the window; false when it did not come up.
    bool open() {
        LauncherModelSetup setup;
        setup.paths = paths;
        setup.defaults = &defaults();
        setup.bundle = Bundle(at("App.app"));
        setup.microphone = &microphone;
        setup.desktop.chooseFolder = [this](const QString& title, const QString& message,
                                            const FolderPanelStart& start) {
            return panels.chooseFolder(title, message, start);
        };
        model = std::make_unique<LauncherModel>(setup);
        shell = std::make_unique<LauncherModelShell>(*model);
        games = std::make_unique<LauncherGamesModel>(*model);
        app = std::make_unique<LauncherApp>(LauncherApp::Services{
            .model = *shell,
            .shell = appShell,
            .defaults = defaults(),
            .microphone = GamesViews::statusReader(microphone),
            .center = center,
            .games = *games,
            .microphoneAccess = microphone,
            .workspace = workspace,
            .activity = model->activity(),
            .panels = panels,
            .settings =
                [this](LanguageSettings& language, ServerList& list) {
                    return std::make_unique<LauncherSettingsModel>(*model, language, list);
                },
            .diagnosticsInputs = [this] { return DiagnosticsInputs::collect(*model); },
            .clock = clock(),
            .servers = &servers,
        });
        if (!app->showMainWindow())
            return false;
        return attach(qobject_cast<QQuickWindow*>(app->engine()->rootObjects().constFirst()));
    }

    ~RealLauncherWindow() {
        app.reset();
        L10n::setDefaultBundle(std::nullopt);
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
    }

    QString at(const QString& relative) const { return root.filePath(relative); }
    // Lets what an outside answer started (the system's microphone
    // question, say) reach the window.
    using WindowDriver::settle;

    QTemporaryDir root;
    PlatformPaths paths;
    QString bottlePath;
    std::shared_ptr<MemoryUserDefaults> store = std::make_shared<MemoryUserDefaults>();
    MemoryUserDefaults& defaults() const { return *store; }
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::notDetermined};
    FakePanels panels;
    FakeAppShell appShell;
    FakeWorkspace workspace;
    NotificationCenter center;
    ScriptedServerList servers;
    std::unique_ptr<LauncherModel> model;
    std::unique_ptr<LauncherModelShell> shell;
    std::unique_ptr<LauncherGamesModel> games;
    std::unique_ptr<LauncherApp> app;

private:
    QString make(const QString& relative, bool executable = false) const {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }
};

} // namespace hn::test
