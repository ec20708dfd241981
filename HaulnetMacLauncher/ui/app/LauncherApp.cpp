/*
 * Wires the desktop shell, the language, the updater and the QML window together. The constructor
 * makes the objects that do not need a window and connects the delegate, which decides about
 * quitting. showMainWindow() then makes the view models, hands them to Main.qml as initial
 * properties and loads it. From there a close passes through eventFilter(), which saves the frame
 * and queues the delegate's decision, and a change of language goes on to the engine and the
 * models that exist.
 */
#include "ui/app/LauncherApp.h"

#include "engine/l10n/LanguageSettings.h"
#include "engine/session/SessionActivity.h"
#include "platform/app/SingleInstance.h"
#include "platform/core/Bundle.h"
#include "platform/gui/AppShell.h"
#include "platform/gui/Workspace.h"
#include "services/servers/ServerListModel.h"
#include "ui/app/LauncherAppDelegate.h"
#include "ui/app/LauncherServerList.h"
#include "ui/app/NotificationCenter.h"
#include "ui/app/UiRuntime.h"
#include "ui/app/WindowFrame.h"
#include "ui/viewmodels/ConsolePageModel.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/GamesModel.h"
#include "ui/viewmodels/games/GamesPageModel.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/reports/ReportsViews.h"
#include "ui/viewmodels/servers/ServerViews.h"
#include "ui/viewmodels/settings/SettingsViews.h"
#include "ui/viewmodels/updates/UpdateCenterModel.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>

namespace hn {

// m_services is declared before the other members, so it is already filled when the delegate's
// arguments and updateOptions() read it in this list.
LauncherApp::LauncherApp(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_runtime(std::make_unique<UiRuntime>(UiRuntime::Fonts::loadLater)),
      m_language(std::make_unique<LanguageSettings>()),
      m_delegate(std::make_unique<LauncherAppDelegate>(m_services.shell, m_services.center)),
      m_updates(std::make_unique<AppUpdates>(updateOptions())) {
    // The delegate decides when closing the last window quits: never while a
    // launch runs, which ending the program would end too.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // qGuiApp is the sender here, so the QGuiApplication has to exist before this object is made.
    connect(qGuiApp, &QGuiApplication::lastWindowClosed, m_delegate.get(),
            &LauncherAppDelegate::lastWindowClosed);
    // Trouble is either an open issue of the games model or a latest session whose stage is
    // failed; with no session yet only the issue counts.
    m_delegate->setLaunchEndCheck([this] {
        const std::optional<PlaySession>& last = m_services.activity.latest();
        return m_services.games.issue().has_value() || (last && last->stage == LaunchStage::failed);
    });
    if (m_services.instance)
        connect(m_services.instance, &SingleInstance::showRequested, m_delegate.get(),
                &LauncherAppDelegate::showForAnotherStart);
    connect(m_language.get(), &LanguageSettings::languageChanged, this,
            &LauncherApp::languageChanged);
    // After this block m_services.servers is never null, which the settings factory below and
    // showMainWindow() rely on when they dereference it. The list is made over m_serverModel and
    // declared after it, so it is destroyed first.
    if (!m_services.servers) {
        m_serverModel = std::make_unique<ServerListModel>(m_services.defaults);
        m_ownServers = std::make_unique<LauncherServerList>(*m_serverModel);
        m_services.servers = m_ownServers.get();
    }
    m_settingsModel = m_services.settings(*m_language, *m_services.servers);
}

// The body runs before any member is destroyed, so the engine still owns the window whose frame is
// saved.
LauncherApp::~LauncherApp() {
    // The program ends with the window open: the next start shows it here.
    if (QWindow* window = mainWindow())
        WindowFrame::save(*window, m_services.defaults);
}

QWindow* LauncherApp::mainWindow() const {
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QWindow*>(m_engine->rootObjects().constFirst());
}

// Works on a copy of the given options and fills only the gaps, so a caller can replace a single
// desktop action and keep the rest. It runs while the constructor is still initialising members
// and therefore reads nothing but m_services.
AppUpdates::Options LauncherApp::updateOptions() const {
    AppUpdates::Options options = m_services.updates ? *m_services.updates : AppUpdates::Options{};
    if (!options.bundle && m_services.bundle)
        options.bundle = m_services.bundle;
    if (!options.defaults)
        options.defaults = &m_services.defaults;
    // The two actions capture the workspace itself and not this object, so they depend only on the
    // workspace staying alive.
    Workspace& workspace = m_services.workspace;
    if (!options.desktop.revealFile)
        options.desktop.revealFile = [&workspace](const QString& path) {
            workspace.revealFile(path);
        };
    if (!options.desktop.openFolder)
        options.desktop.openFolder = [&workspace](const QString& path) {
            workspace.openFolder(path);
        };
    return options;
}

bool LauncherApp::showMainWindow() {
    // m_engine is the last member declared and so the first destroyed: the QML objects go before
    // the view models they hold as properties.
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_runtime->prepare(*m_engine);
    const QUrl main = UiRuntime::view(QStringLiteral("Main.qml"));
    // The engine's loader thread compiles the views while this thread registers the fonts
    // and makes the view models; the load below waits only for what is left of that.
    const QQmlComponent compiling(m_engine.get(), main, QQmlComponent::Asynchronous);
    // The constructor made the runtime with Fonts::loadLater, which leaves the loading to this
    // call.
    UiRuntime::loadFonts();
    const Bundle& bundle = m_services.bundle ? *m_services.bundle : Bundle::main();
    const QVariantMap info = bundle.infoDictionaryOrEmpty();
    // The window model comes first because the console, games, servers, reports and settings
    // models below are all given a reference to it.
    m_window = std::make_unique<ContentViewModel>(m_services.model, m_services.defaults,
                                                  m_services.microphone, info, m_services.center,
                                                  m_services.clock);
    m_console = std::make_unique<ConsolePageModel>(m_services.model, *m_window);
    m_games = std::make_unique<GamesViews>(GamesViews::Services{
        .window = *m_window,
        .details = m_services.games,
        .microphone = m_services.microphoneAccess,
        .workspace = m_services.workspace,
        .bundle = bundle,
    });
    m_servers = std::make_unique<ServerViews>(ServerViews::Services{
        .window = *m_window,
        .list = *m_services.servers,
    });
    m_updateCenter = std::make_unique<UpdateCenterModel>(*m_updates, m_services.model, info, bundle,
                                                         m_services.workspace);
    // What went wrong is on the games page, maybe below its fold.
    connect(m_delegate.get(), &LauncherAppDelegate::shownForLaunchTrouble, m_window.get(),
            [this] { m_window->showOnPage(LauncherPage::games, GamesPageModel::issuePart); });
    // The driver attaches when the content first appears (it ignores later calls).
    connect(m_window.get(), &ContentViewModel::appeared, this, [this] {
        // Without a host factory the driver is simply never attached.
        if (m_services.updateHost)
            m_updates->attach(m_services.updateHost());
    });
    m_reports = std::make_unique<ReportsViews>(ReportsViews::Services{
        .window = *m_window,
        .activity = m_services.activity,
        .panels = m_services.panels,
        .workspace = m_services.workspace,
        .diagnosticsInputs = m_services.diagnosticsInputs,
        .sender =
            m_services.reportSender ? *m_services.reportSender : ReportSender::configured(bundle),
    });
    m_settings = std::make_unique<SettingsViews>(SettingsViews::Services{
        .window = *m_window,
        .settings = *m_settingsModel,
        .details = m_services.games,
        .panels = m_services.panels,
        .microphone = m_services.microphoneAccess,
        .workspace = m_services.workspace,
        .defaults = m_services.defaults,
    });
    // The tools card's setup button also waits while an update or a backup runs.
    m_reports->tools()->setUpdatesBusy(m_updates->busy());
    // m_reports is the context object, so the connection ends with it and the lambda cannot reach
    // a destroyed model, although m_updates lives longer.
    connect(m_updates.get(), &AppUpdates::busyChanged, m_reports.get(),
            [this] { m_reports->tools()->setUpdatesBusy(m_updates->busy()); });
    // The quick menu works from the moment the window content exists.
    m_delegate->setModel(&m_services.model);
    // Initial properties are applied while the root object is being created, so they have to be
    // set before load().
    m_engine->setInitialProperties({
        {QStringLiteral("shell"), QVariant::fromValue(m_window.get())},
        {QStringLiteral("consolePage"), QVariant::fromValue(m_console.get())},
        {QStringLiteral("app"), QVariant::fromValue(static_cast<QObject*>(this))},
        {QStringLiteral("games"), QVariant::fromValue(m_games.get())},
        {QStringLiteral("servers"), QVariant::fromValue(m_servers.get())},
        {QStringLiteral("updates"), QVariant::fromValue(m_updateCenter.get())},
        {QStringLiteral("reports"), QVariant::fromValue(m_reports.get())},
        {QStringLiteral("settings"), QVariant::fromValue(m_settings.get())},
    });
    // Connected before load(), which can create the root object before it returns. A failed load
    // reports a null object, which the cast turns away. The frame is restored before windowCreated
    // is emitted, so listeners get the window with its saved geometry.
    connect(m_engine.get(), &QQmlApplicationEngine::objectCreated, this, [this](QObject* root) {
        if (auto* window = qobject_cast<QQuickWindow*>(root)) {
            WindowFrame::restore(*window, m_services.defaults);
            watchClosing(*window);
            connect(window, &QWindow::visibleChanged, m_window.get(), [this](bool visible) {
                if (visible)
                    m_window->windowShown();
            });
            emit windowCreated(window);
        }
    });
    m_engine->load(main);
    return !m_engine->rootObjects().isEmpty();
}

void LauncherApp::settingsCommand() {
    // The request for the settings page is posted before the window is raised.
    m_services.center.post(Notifications::showLauncherAdvanced);
    m_services.shell.activate();
    m_services.shell.bringMainWindowToFront();
}

void LauncherApp::quitCommand() {
    m_services.shell.terminate();
}

void LauncherApp::watchClosing(QQuickWindow& window) {
    window.installEventFilter(this);
}

// Sees every event of the main window but acts on Close alone, and hands each event on to the base
// filter, which does not consume it, so the close goes ahead.
bool LauncherApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || watched != mainWindow())
        return QObject::eventFilter(watched, event);
    // The frame is kept at each close, as the user left it. Qt tells of the
    // last window only inside its event loop; the window's own close is seen
    // wherever it happens. The close is done once the queued call runs, so
    // the window no longer counts as visible.
    WindowFrame::save(*mainWindow(), m_services.defaults);
    m_window->windowClosed();
    // One close can reach the delegate twice, from here and from Qt's own signal; each call
    // decides anew from the state at that moment.
    QMetaObject::invokeMethod(m_delegate.get(), &LauncherAppDelegate::lastWindowClosed,
                              Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// The language can change before showMainWindow() has run, when the engine and both models are
// still null.
void LauncherApp::languageChanged() {
    if (m_engine)
        m_engine->retranslate();
    if (m_window)
        m_window->retranslate();
    if (m_updateCenter)
        m_updateCenter->retranslate();
}

} // namespace hn
