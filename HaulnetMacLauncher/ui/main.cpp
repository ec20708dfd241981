#include "engine/l10n/L.h"
#include "platform/core/UserDefaults.h"
#include "platform/gui/TrayAppShell.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/viewmodels/IconSet.h"
#include "ui/viewmodels/LauncherApp.h"
#include "ui/viewmodels/NotificationCenter.h"

#include <QApplication>
#include <QQuickStyle>

int main(int argc, char* argv[]) {
    // A QApplication, not a QGuiApplication: the tray menu and the file
    // panels are widgets.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HaulnetMacLauncher"));
    QApplication::setApplicationDisplayName(QStringLiteral("Haulnet Mac Launcher"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // The shell runs over an idle model until the launcher model is wired in:
    // nothing is ready, nothing runs.
    hn::ScriptedShellModel model;
    model.state.statusText = hn::L(QStringLiteral("Beállítás szükséges"));
    model.state.logText = hn::L(QStringLiteral("Az indító készen áll.\n"));

    hn::TrayAppShell shell(hn::IconSet::resourcePath(QStringLiteral("truck.box.fill")),
                           QStringLiteral("Haulnet Mac Launcher"));
    hn::LauncherApp launcher({
        .model = model,
        .shell = shell,
        .defaults = hn::UserDefaults::standard(),
        // This OS asks no permission for the microphone.
        .microphone = [] { return hn::MicrophoneStatus::authorized; },
        .center = hn::NotificationCenter::defaultCenter(),
    });
    if (!launcher.showMainWindow())
        return 1;
    return app.exec();
}
