/*
 * Wires the launcher together and runs it: the platform objects, the launcher model and the models
 * the pages use are locals of main, and one LauncherApp receives them and opens the window before
 * the event loop starts. The launcher model reaches the desktop through callbacks in its setup,
 * which call the panels, the workspace and the tray shell. Two early exits come first, the version
 * query and a later start that hands over to the running launcher. The callbacks and LauncherApp
 * refer to the locals above them, so declaration order matters: what is declared later is
 * destroyed first.
 */
#include "engine/l10n/L.h"
#include "engine/model/LauncherModel.h"
#include "platform/app/SingleInstance.h"
#include "platform/core/Bundle.h"
#include "platform/core/MicrophoneAccess.h"
#include "platform/core/UserDefaults.h"
#include "platform/gui/DesktopWorkspace.h"
#include "platform/gui/FileDialogPanels.h"
#include "platform/gui/TrayAppShell.h"
#include "services/diagnostics/DiagnosticsInputs.h"
#include "services/updates/LauncherUpdateHost.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/LauncherGamesModel.h"
#include "ui/app/LauncherModelShell.h"
#include "ui/app/LauncherSettingsModel.h"
#include "ui/app/LauncherUpdater.h"
#include "ui/app/NotificationCenter.h"
#include "ui/viewmodels/IconSet.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Answered before any window exists, so a script (or the updater's test) can ask an
    // installed bundle which version it is without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        // Applies to exactly one argument; with a second one the launcher starts as usual. The
        // output is the short version and then the build in brackets, in the form "1.4.4 (144)".
        const hn::Bundle& bundle = hn::Bundle::main();
        std::printf(
            "%s (%s)\n",
            qPrintable(bundle.infoValue(QStringLiteral("CFBundleShortVersionString")).toString()),
            qPrintable(bundle.infoValue(QStringLiteral("CFBundleVersion")).toString()));
        return 0;
    }
    // A QApplication, not a QGuiApplication: the tray menu and the file
    // panels are widgets.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HaulnetMacLauncher"));
    QApplication::setApplicationDisplayName(QStringLiteral("Haulnet Mac Launcher"));

    // A later start shows the running launcher's window and ends here, before
    // it shows a tray icon of its own.
    hn::SingleInstance instance(hn::SingleInstance::serverName(
        hn::Bundle::main().infoValue(QStringLiteral("CFBundleIdentifier")).toString()));
    // Handing over is a normal end, hence exit code 0.
    if (instance.claim() == hn::SingleInstance::Role::handedOver)
        return 0;

    hn::TrayAppShell shell(
        hn::IconSet::resourcePath(QStringLiteral("truck.box.fill")),
        QStringLiteral("Haulnet Mac Launcher"),
        {
            .showWindow = [] { return hn::L(QStringLiteral("menu.showWindow")); },
            .quit = [] { return hn::L(QStringLiteral("menu.quit")); },
        });
    hn::DesktopWorkspace workspace;
    hn::FileDialogPanels panels;

    hn::UserDefaults& defaults = hn::UserDefaults::standard();
    hn::LauncherModelSetup setup;
    setup.defaults = &defaults;
    // Captures `panels` by reference, as the callbacks below do with `workspace` and `shell`.
    // Those objects must stay declared above the model that keeps the callbacks.
    setup.desktop.chooseFolder = [&panels](const QString& title, const QString& message,
                                           const hn::FolderPanelStart& start) {
        return panels.chooseFolder(title, message, start);
    };
    setup.desktop.openFolder = [&workspace](const QString& path) { workspace.openFolder(path); };
    setup.desktop.hideApplication = [&shell] { shell.hide(); };
    setup.desktop.unhideApplication = [&shell] { shell.unhide(); };
    setup.desktop.copyText = [&workspace](const QString& text) {
        workspace.setClipboardText(text);
    };
    // The setup is moved in, so nothing below may read or change it; new callbacks belong above
    // this line.
    hn::LauncherModel model(std::move(setup));
    hn::LauncherModelShell shellModel(model);
    hn::LauncherGamesModel gamesModel(model);

    // The updater's own window speaks the launcher's texts in its look.
    hn::AppUpdates::Options updates;
    updates.controllers = [](hn::UpdaterDelegate& delegate) {
        return hn::LauncherUpdater::makeController(delegate);
    };

    hn::LauncherApp launcher({
        .model = shellModel,
        .shell = shell,
        .defaults = defaults,
        .microphone = hn::GamesViews::statusReader(hn::MicrophoneAccess::system()),
        .center = hn::NotificationCenter::defaultCenter(),
        .games = gamesModel,
        .microphoneAccess = hn::MicrophoneAccess::system(),
        .workspace = workspace,
        .activity = model.activity(),
        .panels = panels,
        .settings =
            [&model](hn::LanguageSettings& language, hn::ServerList& servers) {
                // A new settings model is made per call, over the one launcher model and the
                // language and server objects the caller passes in.
                return std::make_unique<hn::LauncherSettingsModel>(model, language, servers);
            },
        .diagnosticsInputs = [&model] { return hn::DiagnosticsInputs::collect(model); },
        .updates = std::move(updates),
        .updateHost = [&model] { return std::make_unique<hn::LauncherUpdateHost>(model); },
        .instance = &instance,
    });
    // Without a window the event loop is never entered and the process ends with 1.
    if (!launcher.showMainWindow())
        return 1;
    return app.exec();
}
