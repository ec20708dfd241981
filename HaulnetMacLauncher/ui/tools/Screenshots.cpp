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
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/updates/ScriptedUpdateHost.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/IconSet.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/updates/UpdateCenterModel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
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
    // Let bindings, deferred scrolls and popup transitions settle.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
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
        {"servers", LauncherPage::servers, authorized, ready, {}},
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
    bool all = renderIcons(out);
    for (const Shot& shot : shots)
        all = render(shot, bundle, out) && all;
    return all ? 0 : 1;
}
