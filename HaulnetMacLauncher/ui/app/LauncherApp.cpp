#include "ui/app/LauncherApp.h"

#include "engine/l10n/LanguageSettings.h"
#include "platform/core/Bundle.h"
#include "platform/gui/AppShell.h"
#include "ui/app/LauncherAppDelegate.h"
#include "ui/app/NotificationCenter.h"
#include "ui/app/UiRuntime.h"
#include "ui/viewmodels/ConsolePageModel.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/reports/ReportsViews.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>

namespace hn {

LauncherApp::LauncherApp(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_runtime(std::make_unique<UiRuntime>(UiRuntime::Fonts::loadLater)),
      m_language(std::make_unique<LanguageSettings>()),
      m_delegate(std::make_unique<LauncherAppDelegate>(m_services.shell, m_services.center)) {
    // Without a way back to a closed window, closing it must end the program.
    QGuiApplication::setQuitOnLastWindowClosed(m_delegate->shouldTerminateAfterLastWindowClosed());
    connect(m_language.get(), &LanguageSettings::languageChanged, this,
            &LauncherApp::languageChanged);
}

LauncherApp::~LauncherApp() = default;

bool LauncherApp::showMainWindow() {
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_runtime->prepare(*m_engine);
    const QUrl main = UiRuntime::view(QStringLiteral("Main.qml"));
    // The engine's loader thread compiles the views while this thread registers the fonts
    // and makes the view models; the load below waits only for what is left of that.
    const QQmlComponent compiling(m_engine.get(), main, QQmlComponent::Asynchronous);
    UiRuntime::loadFonts();
    const Bundle& bundle = m_services.bundle ? *m_services.bundle : Bundle::main();
    m_window = std::make_unique<ContentViewModel>(
        m_services.model, m_services.defaults, m_services.microphone,
        bundle.infoDictionaryOrEmpty(), m_services.center, m_services.clock);
    m_console = std::make_unique<ConsolePageModel>(m_services.model, *m_window);
    m_games = std::make_unique<GamesViews>(GamesViews::Services{
        .window = *m_window,
        .details = m_services.games,
        .microphone = m_services.microphoneAccess,
        .workspace = m_services.workspace,
        .bundle = bundle,
    });
    m_reports = std::make_unique<ReportsViews>(ReportsViews::Services{
        .window = *m_window,
        .activity = m_services.activity,
        .panels = m_services.panels,
        .workspace = m_services.workspace,
        .diagnosticsInputs = m_services.diagnosticsInputs,
        .sender = m_services.reportSender ? *m_services.reportSender : ReportSender::configured(),
    });
    // The tools card's setup button also waits for the update driver; until
    // the driver is wired here, updates are never busy:
    //   m_reports->tools()->setUpdatesBusy(<the driver's busy flag>), on each change.
    // The quick menu works from the moment the window content exists.
    m_delegate->setModel(&m_services.model);
    m_engine->setInitialProperties({
        {QStringLiteral("shell"), QVariant::fromValue(m_window.get())},
        {QStringLiteral("consolePage"), QVariant::fromValue(m_console.get())},
        {QStringLiteral("app"), QVariant::fromValue(static_cast<QObject*>(this))},
        {QStringLiteral("games"), QVariant::fromValue(m_games.get())},
        {QStringLiteral("reports"), QVariant::fromValue(m_reports.get())},
    });
    connect(m_engine.get(), &QQmlApplicationEngine::objectCreated, this, [this](QObject* root) {
        if (auto* window = qobject_cast<QQuickWindow*>(root))
            emit windowCreated(window);
    });
    m_engine->load(main);
    return !m_engine->rootObjects().isEmpty();
}

void LauncherApp::settingsCommand() {
    m_services.center.post(Notifications::showLauncherAdvanced);
    m_services.shell.activate();
    m_services.shell.bringMainWindowToFront();
}

void LauncherApp::languageChanged() {
    if (m_engine)
        m_engine->retranslate();
    if (m_window)
        m_window->retranslate();
}

} // namespace hn
