#pragma once

#include "platform/core/Bundle.h"
#include "services/diagnostics/DiagnosticsInputs.h"
#include "services/updates/AppUpdates.h"
#include "ui/viewmodels/MicrophoneStatus.h"
#include "ui/viewmodels/PressGuard.h"
#include "ui/viewmodels/reports/ReportSender.h"
#include "ui/viewmodels/settings/SettingsModel.h"

#include <QObject>
// Complete: the views see the type of windowCreated's argument.
#include <QQuickWindow>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <memory>
#include <optional>

class QQmlApplicationEngine;

namespace hn {

class AppShell;
class ConsolePageModel;
class ContentViewModel;
class GamesModel;
class GamesViews;
class LanguageSettings;
class LauncherAppDelegate;
class MicrophoneAccess;
class NotificationCenter;
class ServerList;
class ServerListModel;
class ServerViews;
class Panels;
class ReportsViews;
class SettingsViews;
class SessionActivity;
class ShellModel;
class SingleInstance;
class UiRuntime;
class UpdateCenterModel;
class UpdateHost;
class UserDefaults;
class Workspace;

// The application: it holds the long-lived objects once per process, shows
// the one window over them, and carries the settings command of the
// application menu. The window's view models belong to the window.
class LauncherApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    struct Services {
        ShellModel& model;
        AppShell& shell;
        UserDefaults& defaults;
        MicrophoneStatusReader microphone;
        NotificationCenter& center;
        // The games page and the two sheets of a launch.
        GamesModel& games;
        MicrophoneAccess& microphoneAccess;
        Workspace& workspace;
        // The activity card, the failure-report and diagnostics sheets.
        SessionActivity& activity;
        Panels& panels;
        // The settings page's and the setup's face of the model.
        SettingsModelFactory settings;
        // The launcher's state for a diagnostics report, read when the sheet opens.
        std::function<DiagnosticsInputs()> diagnosticsInputs;
        // Times the window's press rules.
        UiClock clock = steadyUiClock();
        // Whose information dictionary and pictures the window shows.
        std::optional<Bundle> bundle = std::nullopt; // Bundle::main() when none
        // The server list of the servers page and the favourites card; when
        // none, the service's over `defaults`, kept for the process's life.
        ServerList* servers = nullptr;
        // The update driver's settings (its updater, where backups go); none
        // gives a driver without an updater, which the update page shows as
        // not configured. Unset desktop services, store and bundle are the
        // application's.
        std::optional<AppUpdates::Options> updates = std::nullopt;
        // The engine the driver attaches to when the window first appears.
        std::function<std::unique_ptr<UpdateHost>()> updateHost = {};
        // Where failure reports go; the build's delivery when none.
        std::optional<ReportSender> reportSender = std::nullopt;
        // The running start's end of the hand-over: a later start of the
        // program asks it for the window. None: no later start finds this one.
        SingleInstance* instance = nullptr;
    };

    explicit LauncherApp(Services services, QObject* parent = nullptr);
    ~LauncherApp() override;

    // Builds and shows the main window; false when its view failed to load.
    bool showMainWindow();

    LanguageSettings& languageSettings() { return *m_language; }
    LauncherAppDelegate& delegate() { return *m_delegate; }
    // One for the process, made with the application.
    AppUpdates& updates() { return *m_updates; }
    UpdateCenterModel* updateCenter() const { return m_updateCenter.get(); }
    ContentViewModel* window() const { return m_window.get(); }
    ReportsViews* reports() const { return m_reports.get(); }
    SettingsModel& settingsModel() const { return *m_settingsModel; }
    SettingsViews* settings() const { return m_settings.get(); }
    QQmlApplicationEngine* engine() const { return m_engine.get(); }

    // Command-comma: the settings page comes to the front.
    Q_INVOKABLE void settingsCommand();
    // The platform's quit command: the application ends, a running launch too.
    Q_INVOKABLE void quitCommand();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The main window exists and has not drawn yet (its first frame follows
    // in the event loop).
    void windowCreated(QQuickWindow* window);

private:
    void languageChanged();
    void watchClosing(QQuickWindow& window);
    QWindow* mainWindow() const;
    AppUpdates::Options updateOptions() const;

    Services m_services;
    std::unique_ptr<UiRuntime> m_runtime;
    std::unique_ptr<LanguageSettings> m_language;
    std::unique_ptr<LauncherAppDelegate> m_delegate;
    std::unique_ptr<AppUpdates> m_updates;
    std::unique_ptr<ContentViewModel> m_window;
    std::unique_ptr<ConsolePageModel> m_console;
    std::unique_ptr<GamesViews> m_games;
    std::unique_ptr<ServerListModel> m_serverModel;
    std::unique_ptr<ServerList> m_ownServers;
    std::unique_ptr<ServerViews> m_servers;
    std::unique_ptr<SettingsModel> m_settingsModel;
    std::unique_ptr<SettingsViews> m_settings;
    std::unique_ptr<UpdateCenterModel> m_updateCenter;
    std::unique_ptr<ReportsViews> m_reports;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

} // namespace hn
