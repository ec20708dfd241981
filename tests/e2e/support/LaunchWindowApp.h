#pragma once

#include "engine/model/LauncherModel.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "services/diagnostics/DiagnosticsInputs.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/LauncherGamesModel.h"
#include "ui/app/LauncherModelShell.h"
#include "ui/app/LauncherSettingsModel.h"
#include "ui/app/NotificationCenter.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace hn::test {

// The whole application over a real launcher model made from `setup` (the whole-program
// tests' launch machine), with fakes for the desktop. The setup's store and microphone serve
// the application too, as the program's own do.
class LaunchWindowApp {
public:
    explicit LaunchWindowApp(const LauncherModelSetup& setup)
        : m_model(setup), m_shell(m_model), m_games(m_model),
          m_app(LauncherApp::Services{
              .model = m_shell,
              .shell = m_appShell,
              .defaults = *setup.defaults,
              .microphone = GamesViews::statusReader(*setup.microphone),
              .center = m_center,
              .games = m_games,
              .microphoneAccess = *setup.microphone,
              .workspace = m_workspace,
              .activity = m_model.activity(),
              .panels = m_panels,
              .settings =
                  [this](LanguageSettings& language, ServerList& servers) {
                      return std::make_unique<LauncherSettingsModel>(m_model, language, servers);
                  },
              .diagnosticsInputs = [this] { return DiagnosticsInputs::collect(m_model); },
          }) {}

    // Shows the main window; null when it does not come up on screen.
    QQuickWindow* show() {
        if (!m_app.showMainWindow())
            return nullptr;
        auto* window = qobject_cast<QQuickWindow*>(m_app.engine()->rootObjects().constFirst());
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    LauncherModel& model() { return m_model; }
    LauncherApp& app() { return m_app; }

private:
    LauncherModel m_model;
    LauncherModelShell m_shell;
    LauncherGamesModel m_games;
    FakeAppShell m_appShell;
    FakeWorkspace m_workspace;
    FakePanels m_panels;
    NotificationCenter m_center;
    LauncherApp m_app;
};

} // namespace hn::test
