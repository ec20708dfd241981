// Renders each page and sheet state of the main window offscreen to PNG
// files, from scripted model states, so the look can be reviewed without a
// display:  hn_ui_screenshots <output folder>
// The tool sits in the build's tools folder; the texts, the information
// dictionary and the pictures come from the bundle the same build made
// beside it (../HaulnetMacLauncher.app).

#include "engine/bottle/BottleLayout.h"
#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "platform/core/Bundle.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakeUpdater.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/IconImageProvider.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/LauncherUpdater.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/servers/ScriptedServerList.h"
#include "ui/fixtures/updates/ScriptedUpdateHost.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/IconSet.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/updates/UpdateCenterModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Shot {
    const char* name;
    hn::LauncherPage page;
    hn::MicrophoneAuthorization microphone;
    std::function<void(hn::ScriptedShellModel::State&)> state;
    std::function<void(hn::ContentViewModel&)> sheets;
    // The games page's values; by default those that go with `state`.
    std::function<void(hn::ScriptedGamesModel::State&)> games = {};
    // The object name of the control that has the keyboard focus, as after
    // Tab; none by default.
    const char* focus = nullptr;
    // The update driver, played through its fake updater; none: a driver
    // without an updater (self-update not configured).
    std::function<void(hn::LauncherApp&, hn::FakeUpdater&)> updates = {};
    // The server list's state; a shot that sets one is taken at the window's
    // minimum size, scrolled to the item named `showItem` when it names one.
    std::function<void(hn::ScriptedServerList::State&)> servers = {};
    const char* showItem = nullptr;
};

// The update driver of a shot: configured with a fake updater when the shot
// plays one, else without an updater. Backups are shown under a fixed place.
hn::AppUpdates::Options updateOptions(const Shot& shot, hn::FakeUpdaterFactory& factory) {
    hn::AppUpdates::Options options;
    options.backupRoot = QStringLiteral(
        "/Users/you/Library/Application Support/Haulnet Mac Launcher/Backups/org.haulnet.launcher");
    options.info = QVariantMap();
    if (shot.updates) {
        options.info = QVariantMap{
            {QStringLiteral("SUFeedURL"), QStringLiteral("https://updates.example.org/appcast.xml")},
            {QStringLiteral("SUPublicEDKey"), QString::fromLatin1(QByteArray(32, 'k').toBase64())}};
        options.controllers = factory.function();
    }
    return options;
}

// A bottle with both games installed in its Steam library, so the cards show
// their installed state.
QString sampleBottle(const QTemporaryDir& folder) {
    const QString bottle = folder.filePath(QStringLiteral("Steam"));
    for (hn::GameKind game : hn::GameKinds::allCases()) {
        const QString executable = hn::BottleLayout::gameExecutable(
            hn::BottleLayout::automaticGameDirectory(bottle, game), game);
        QDir().mkpath(QFileInfo(executable).path());
        QFile(executable).open(QIODevice::WriteOnly);
    }
    return bottle;
}

// The games page of a model in `shell`: every check passes when it is ready,
// else the game is missing and nothing is installed.
hn::ScriptedGamesModel::State gamesFor(const hn::ScriptedShellModel::State& shell,
                                       const QString& bottle) {
    hn::ScriptedGamesModel::State games;
    games.checks = hn::ScriptedGamesModel::checksOf({true, true, true, shell.ready, true});
    games.selectedBottlePath = bottle;
    if (shell.ready)
        games.gameDirectory = hn::BottleLayout::automaticGameDirectory(bottle, shell.game);
    if (shell.pendingCompatibility) {
        games.pendingCompatibility =
            hn::CompatibilityResult{hn::CompatibilityResult::State::mismatch,
                                    QStringLiteral("1.54.1.3"), QStringLiteral("1.53")};
    }
    return games;
}

QString sampleLog() {
    QString text;
    for (int i = 1; i <= 60; ++i)
        text +=
            QStringLiteral("** INFO **  [%1] Checking mod file %2 of 60 (core/package_%2.scs)\n")
                .arg(QStringLiteral("12:00:%1").arg(i % 60, 2, 10, QLatin1Char('0')))
                .arg(i);
    return text + QStringLiteral("** INFO **  Starting the game with the injector\n");
}

// The service's list as the servers page shows it, in both games; two of the
// European servers are favourites.
QList<hn::TruckServer> sampleServers() {
    struct Row {
        qint64 id;
        const char* game;
        const char* name;
        bool online;
        qint64 players, queue, places;
    };
    const Row rows[] = {
        {101, "ETS2", "Simulation 1", true, 2500, 12, 3000},
        {102, "ETS2", "Simulation 2", true, 1840, 0, 3000},
        {103, "ETS2", "Promods Europe", true, 4200, 37, 4200},
        {104, "ETS2", "Arcade", true, 310, 0, 1000},
        {105, "ETS2", "Event Server", false, 0, 0, 2000},
        {201, "ATS", "Simulation US", true, 900, 0, 2500},
    };
    QList<hn::TruckServer> servers;
    for (const Row& r : rows)
        servers << hn::TruckServer(r.id, QString::fromLatin1(r.game), QString::fromLatin1(r.name),
                                   r.online, r.players, r.queue, r.places, std::nullopt);
    return servers;
}

// Listed a moment ago, current, with two favourites.
void serversListed(hn::ScriptedServerList::State& s) {
    s.servers = sampleServers();
    s.updated = QDateTime(QDate::currentDate(), QTime(17, 4));
    s.stale = false;
    s.favorites = {101, 103};
}

void ready(hn::ScriptedShellModel::State& s) {
    s.ready = true;
    s.statusText = hn::L(QStringLiteral("Indításra kész"));
}

// The item named `name` in the visual tree below `root` (pages and sheets
// are made by loaders, so they are not QObject children of the window).
QQuickItem* findItem(QQuickItem* root, QLatin1String name) {
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Whether an image under `root` is still loading (the game pictures load off the main
// thread, after the first frame).
bool imageLoading(QQuickItem* root) {
    constexpr int loading = 2; // QQuickImageBase::Loading
    for (QQuickItem* child : root->childItems()) {
        if (child->inherits("QQuickImageBase") && child->property("status").toInt() == loading)
            return true;
        if (imageLoading(child))
            return true;
    }
    return false;
}

// Scrolls the page that holds the item named `name` so that the item's
// bottom edge is in view.
bool scrollTo(QQuickWindow* window, const char* name) {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QQuickItem* item = findItem(window->contentItem(), QLatin1String(name));
    if (!item)
        return false;
    for (QQuickItem* each = item->parentItem(); each; each = each->parentItem()) {
        if (!each->inherits("QQuickFlickable"))
            continue;
        const QRectF place = item->mapRectToItem(each, item->boundingRect());
        const qreal contentY = each->property("contentY").toReal();
        const qreal last =
            std::max<qreal>(0, each->property("contentHeight").toReal() - each->height());
        each->setProperty(
            "contentY",
            std::clamp<qreal>(contentY + place.bottom() - each->height() + 30, 0, last));
        return true;
    }
    return true;
}

bool render(const Shot& shot, const hn::Bundle& bundle, const QDir& out) {
    hn::ScriptedShellModel model;
    model.state.statusText = hn::L(QStringLiteral("Beállítás szükséges"));
    model.state.logText = hn::L(QStringLiteral("Az indító készen áll.\n"));
    if (shot.state)
        shot.state(model.state);
    hn::MemoryUserDefaults defaults({{QStringLiteral("setupCompletedVersion"), 1},
                                     {QStringLiteral("microphoneOnboardingShown"), true}});
    hn::FakeAppShell shell;
    hn::NotificationCenter center;
    QTemporaryDir folder;
    hn::ScriptedGamesModel games;
    games.state =
        gamesFor(model.state, shot.state || shot.games ? sampleBottle(folder) : QString());
    if (shot.games)
        shot.games(games.state);
    hn::FakeMicrophoneAccess microphone(shot.microphone);
    hn::FakeWorkspace workspace;
    // A refresh the views ask for changes nothing: each shot shows its state.
    hn::ScriptedServerList servers;
    if (shot.servers)
        shot.servers(servers.state);
    hn::FakeUpdaterFactory updaters;
    auto engine = std::make_shared<hn::ScriptedEngineState>();
    engine->running = model.state.running;
    hn::LauncherApp app({
        .model = model,
        .shell = shell,
        .defaults = defaults,
        .microphone = hn::GamesViews::statusReader(microphone),
        .center = center,
        .games = games,
        .microphoneAccess = microphone,
        .workspace = workspace,
        .bundle = bundle,
        .servers = &servers,
        .updates = updateOptions(shot, updaters),
        .updateHost = [engine] { return std::make_unique<hn::ScriptedUpdateHost>(engine); },
    });
    if (!app.showMainWindow())
        return false;
    if (shot.updates && updaters.last())
        shot.updates(app, updaters.last()->fake);
    app.window()->setPage(shot.page);
    if (shot.sheets)
        shot.sheets(*app.window());
    auto* window = qobject_cast<QQuickWindow*>(app.engine()->rootObjects().constFirst());
    if (window && shot.focus) {
        QQuickItem* control = findItem(window->contentItem(), QLatin1String(shot.focus));
        if (!control) {
            std::fprintf(stderr, "%s: no control named %s\n", shot.name, shot.focus);
            return false;
        }
        control->forceActiveFocus(Qt::TabFocusReason);
    }
    if (window && shot.servers)
        window->resize(window->minimumSize());
    if (window && shot.showItem && !scrollTo(window, shot.showItem)) {
        std::fprintf(stderr, "%s: no item named %s\n", shot.name, shot.showItem);
        return false;
    }
    // Let bindings, deferred scrolls and popup transitions settle.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    QElapsedTimer waited;
    waited.start();
    while (window && imageLoading(window->contentItem()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const QString path = out.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    if (!window || !window->grabWindow().save(path)) {
        std::fprintf(stderr, "Could not render %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Every symbol at 48 points on the window background, for reviewing the set.
bool renderIcons(const QDir& out) {
    const QStringList& names = hn::IconSet::names();
    constexpr int cell = 64;
    constexpr int columns = 9;
    QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * cell,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(hn::LauncherStyle::background());
    QPainter painter(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const QImage icon =
            hn::IconImageProvider::render(names[i], hn::LauncherStyle::text(), QSize(48, 48));
        painter.drawImage((i % columns) * cell + 8, (i / columns) * cell + 8, icon);
    }
    painter.end();
    const QString path = out.filePath(QStringLiteral("icons.png"));
    std::printf("%s\n", qPrintable(path));
    return sheet.save(path);
}

// The updater's own window in each of its states, as it shows them.
bool renderUpdaterWindow(const QDir& out) {
    hn::UpdateItem item;
    item.version = QStringLiteral("210");
    item.displayVersion = QStringLiteral("2.1.0");
    const auto ignore = [](bool) {};
    const std::pair<const char*, std::function<void(hn::UpdaterWindow&)>> states[] = {
        {"updater-found", [&](auto& w) { w.showUpdateFound(item, ignore); }},
        {"updater-downloading",
         [](auto& w) {
             w.showDownloadStarted([] {});
             w.showDownloadProgress(42, 100);
         }},
        {"updater-ready", [&](auto& w) { w.showReadyToInstall(item, ignore); }},
        {"updater-failed", [](auto& w) { w.showFailure({}); }},
    };
    bool all = true;
    for (const auto& [name, show] : states) {
        hn::UpdaterWindow window(hn::LauncherUpdater::text(), hn::LauncherUpdater::look());
        show(window);
        QCoreApplication::processEvents();
        const QString path = out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        std::printf("%s\n", qPrintable(path));
        all = window.grab().save(path) && all;
    }
    return all;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const hn::Bundle bundle(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../HaulnetMacLauncher.app"));
    if (!QFileInfo::exists(bundle.infoPlistPath())) {
        std::fprintf(stderr,
                     "No bundle at %s: the tool reads the bundle its own build made; run it "
                     "from that build's tools folder (build/tools/hn_ui_screenshots).\n",
                     qPrintable(bundle.bundlePath()));
        return 1;
    }
    hn::L10n::setDefaultBundle(bundle);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "Cannot create the folder %s\n", qPrintable(out.path()));
        return 1;
    }
    using hn::LauncherPage;
    using hn::MicrophoneAuthorization;
    const auto authorized = MicrophoneAuthorization::authorized;
    const Shot shots[] = {
        {"games-setup-needed", LauncherPage::games, authorized, {}, {}},
        {"games-ready", LauncherPage::games, authorized, ready, {}},
        {"games-focus", LauncherPage::games, authorized, ready, {}, {}, "launchButton"},
        {"settings-permission-needed",
         LauncherPage::settings,
         MicrophoneAuthorization::denied,
         ready,
         {}},
        {"console-running",
         LauncherPage::console,
         authorized,
         [](auto& s) {
             s.running = true;
             s.statusText = hn::L(QStringLiteral("Haulnet fut"));
             s.logText = sampleLog();
         },
         {}},
        {"console-empty",
         LauncherPage::console,
         authorized,
         [](auto& s) { s.logText.clear(); },
         {}},
        {"games-running",
         LauncherPage::games,
         authorized,
         [](auto& s) {
             ready(s);
             s.running = true;
             s.statusText = hn::L(QStringLiteral("Haulnet fut"));
         },
         {},
         [](auto& g) {
             g.compatibility =
                 hn::CompatibilityResult{hn::CompatibilityResult::State::compatible,
                                         QStringLiteral("1.53.3.14"), QStringLiteral("1.53")};
         }},
        {"games-issue",
         LauncherPage::games,
         MicrophoneAuthorization::denied,
         ready,
         {},
         [](auto& g) {
             g.compatibility = hn::CompatibilityResult{hn::CompatibilityResult::State::unknown,
                                                       QStringLiteral("1.53.3.14"), std::nullopt};
             g.issue = hn::LaunchIssue::microphone;
         }},
        {"servers-loading",
         LauncherPage::servers,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         [](auto& l) { l.loading = true; }},
        {"servers-list", LauncherPage::servers, authorized, ready, {}, {}, nullptr, {}, serversListed},
        {"servers-empty",
         LauncherPage::servers,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         [](auto& l) {
             serversListed(l);
             l.servers = {};
         }},
        {"servers-failed",
         LauncherPage::servers,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         [](auto& l) {
             l.failed = true;
             l.favorites = {101};
         }},
        {"servers-stale",
         LauncherPage::servers,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         [](auto& l) {
             serversListed(l);
             l.failed = true;
             l.stale = true;
         }},
        {"games-favorites",
         LauncherPage::games,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         serversListed,
         "favoriteServers"},
        {"games-favorites-stale",
         LauncherPage::games,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         [](auto& l) {
             serversListed(l);
             l.stale = true;
         },
         "favoriteServers"},
        {"games-favorites-unavailable",
         LauncherPage::games,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         [](auto& l) {
             serversListed(l);
             l.favorites = {201};
         },
         "favoriteServers"},
        {"games-favorites-empty",
         LauncherPage::games,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         [](auto& l) {
             serversListed(l);
             l.favorites = {};
         },
         "favoriteServers"},
        {"updates", LauncherPage::updates, authorized, ready, {}},
        {"updates-idle", LauncherPage::updates, authorized, ready, {}, {}, nullptr,
         [](hn::LauncherApp&, hn::FakeUpdater& updater) { updater.setCanCheck(true); }},
        {"updates-found", LauncherPage::updates, authorized, ready, {}, {}, nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             hn::AppUpdates& updates = app.updates();
             updater.setSessionInProgress(true);
             hn::UpdateItem item;
             item.version = QStringLiteral("150");
             item.displayVersion = QStringLiteral("1.5.0");
             updates.updateFound(item);
             updates.downloadStarting();
         }},
        {"updates-running", LauncherPage::updates, authorized,
         [](auto& s) {
             ready(s);
             s.running = true;
             s.statusText = hn::L(QStringLiteral("Haulnet fut"));
         },
         {}, {}, nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             updater.setCanCheck(true);
             app.updates().updateCycleFinished(
                 hn::UpdaterError{QStringLiteral("x"), 2, QString()});
         }},
        {"updates-beta-chosen", LauncherPage::updates, authorized, ready, {}, {}, nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             updater.setCanCheck(true);
             app.updates().setChannel(hn::UpdateChannel::beta);
             app.updates().updateCycleFinished(std::nullopt);
         }},
        {"sheet-beta", LauncherPage::updates, authorized, ready, {}, {}, nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             updater.setCanCheck(true);
             app.updateCenter()->maintenance()->chooseChannel(1);
         }},
        {"sheet-setup", LauncherPage::games, authorized, {}, [](auto& w) { w.setShowSetup(true); }},
        {"sheet-microphone", LauncherPage::games, MicrophoneAuthorization::notDetermined, ready,
         [](auto& w) { w.requestLaunch(); }},
        {"sheet-diagnostics", LauncherPage::settings, authorized, ready,
         [](auto& w) { w.setShowDiagnostics(true); }},
        {"sheet-compatibility",
         LauncherPage::games,
         authorized,
         [](auto& s) {
             ready(s);
             s.pendingCompatibility = true;
         },
         {}},
    };
    bool all = renderIcons(out) && renderUpdaterWindow(out);
    for (const Shot& shot : shots)
        all = render(shot, bundle, out) && all;
    return all ? 0 : 1;
}
