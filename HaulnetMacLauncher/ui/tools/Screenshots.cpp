// Renders each page and sheet state of the main window offscreen to PNG
// files, from scripted model states, so the look can be reviewed without a
// display:  hn_ui_screenshots <output folder>
// The tool sits in the build's tools folder; the texts, the information
// dictionary and the pictures come from the bundle the same build made
// beside it (../HaulnetMacLauncher.app).

#include "engine/bottle/BottleLayout.h"
#include "engine/bottle/ReadinessChecks.h"
#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "engine/profile/GameProfile.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/Bundle.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeUpdater.h"
#include "platform/fakes/FakeWorkspace.h"
#include "services/reports/ReportDeliveryError.h"
#include "ui/app/IconImageProvider.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/LauncherUpdater.h"
#include "ui/app/NotificationCenter.h"
#include "ui/app/UiRuntime.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/servers/ScriptedServerList.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/fixtures/updates/ScriptedUpdateHost.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/IconSet.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/reports/ReportsViews.h"
#include "ui/viewmodels/settings/SettingsTransferView.h"
#include "ui/viewmodels/settings/SettingsViews.h"
#include "ui/viewmodels/setup/SetupWizardModel.h"
#include "ui/viewmodels/updates/UpdateCenterModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPromise>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The support views' side of a shot: the recorded launches, the save panel's
// answer, what a diagnostics report reads, and how the report service answers.
struct Scene {
    // Chooses how the send function of sender() ends: with a receipt, with an error, or with a
    // future that stays open. It is read at the time of each send.
    enum class Answer { accepts, refuses, never };

    explicit Scene(const QDateTime& now);

    // Holds the game log and the files a shot saves or imports. The folder and its contents are
    // removed when the scene is destroyed.
    QTemporaryDir files;
    hn::MemoryUserDefaults store;
    // The scene's clock. The activity reads it through a pointer, so changing this value changes
    // the time it sees.
    QDateTime now;
    // Built from `store` and from the address of `now`, and members are initialised in the order
    // they are declared, so it has to stay below both.
    hn::SessionActivity activity;
    hn::FakePanels panels;
    // Made by the application; null before it exists.
    hn::ScriptedSettingsModel* settings = nullptr;
    // Handed to the application as a copy each time it asks, so a change made here is seen by the
    // next request.
    hn::DiagnosticsInputs diagnostics;
    // Read once, when render() calls sender() while making the application. A shot has to change
    // it in its `scene` callback; in `act` it would come too late.
    bool deliveryEnabled = true;
    Answer answer = Answer::accepts;
    // The send that never answers, kept open while the picture is taken.
    std::optional<QPromise<hn::ReportDelivery::Receipt>> pending;
    // The picture is taken before the event loop runs again, so work that
    // ends by a queued call (a report being built) is seen unfinished.
    bool grabAtOnce = false;
    // The window's flow, once the window is up.
    hn::ContentViewModel* window = nullptr;
    // The settings page's views, once the window is up.
    hn::SettingsViews* settingsViews = nullptr;

    // The send function it returns keeps a pointer to this scene, so the scene must outlive the
    // application that uses it.
    hn::ReportSender sender();
};

// One picture and the steps that lead to it. render() calls `state`, `games`, `servers` and
// `scene` before the application exists, and `updates`, `sheets`, `act` and `setup` in that order
// once the window is up. The tables below fill the fields by position, so a new field belongs at
// the end, with a default.
struct Shot {
    // Also the file name, without ".png", so it must differ between shots or one picture replaces
    // another. The shot does not own the text, which has to live until the picture is taken.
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
    // Brought to the bottom edge of the page, while `scrollTo` brings an item to the top.
    const char* showItem = nullptr;
    // The support views: the scene before the window opens, then what the
    // user does in it.
    std::function<void(Scene&)> scene = {};
    // Runs after `sheets`, when the scene's window and settings pointers are set.
    std::function<void(hn::ReportsViews&, Scene&)> act = {};
    // The object name of an item the page is scrolled to, and whether the
    // window is at its minimum size.
    const char* scrollTo = nullptr;
    // Takes effect before any sheet opens, so sheets and scrolling work with the final size.
    bool minimumSize = false;
    // The object name of a control that is pressed before the picture.
    const char* press = nullptr;
    // The interface language's raw value; English by default.
    const char* language = nullptr;
    // What the user did in the setup wizard before the picture. Its presses
    // come a second apart, as a user's do.
    std::function<void(hn::SetupWizardModel&)> setup = {};
};

// A clock that moves a second each time it is read.
hn::UiClock tickingClock() {
    // The time is kept in the closure: the first reading is one second, the next two. A new clock
    // starts from zero again, so each shot gets the same times.
    return [tick = std::chrono::steady_clock::time_point{}]() mutable {
        return tick += std::chrono::seconds(1);
    };
}

// A fixed moment, so the dates in the pictures stay the same.
const QDateTime kShotTime = QDateTime(QDate(2026, 3, 14), QTime(18, 30), Qt::UTC);

// Takes a pointer rather than a value, so the activity follows later changes of the scene's clock.
// The pointer has to stay valid as long as the activity.
hn::SessionActivity::Environment sceneEnvironment(const QDateTime* now) {
    hn::SessionActivity::Environment environment;
    environment.now = [now] { return *now; };
    environment.applicationVersion = QStringLiteral("1.4.4 (144)");
    environment.systemVersion = QStringLiteral("macOS 14.4");
    environment.home = QStringLiteral("/Users/player");
    return environment;
}

// `&now` is the address of the member, not of the parameter; the parameter is gone once the
// constructor ends.
Scene::Scene(const QDateTime& at) : now(at), activity(store, sceneEnvironment(&now)) {
    diagnostics.version = QStringLiteral("1.4.4");
    diagnostics.build = QStringLiteral("144");
    diagnostics.systemVersion = QStringLiteral("Version 14.4 (Build 23E214)");
    diagnostics.crossOverVersion = QStringLiteral("24.0.0");
    diagnostics.game = QStringLiteral("Euro Truck Simulator 2");
    diagnostics.microphoneStatus = 3;
    diagnostics.checks = hn::ScriptedGamesModel::checksOf({true, true, true, true, true});
    diagnostics.home = QStringLiteral("/Users/player");
    for (int i = 1; i <= 40; ++i)
        diagnostics.console +=
            QStringLiteral("** INFO **  Checking mod file %1 of 40 (core/package_%1.scs)\n").arg(i);
    const QString gameLog = files.filePath(QStringLiteral("game.log.txt"));
    QFile log(gameLog);
    // The file is closed when the constructor returns, so its lines are on disk before a report is
    // built from it.
    if (log.open(QIODevice::WriteOnly))
        log.write("00:00:00.000 : Prism3D initialised\n00:00:02.114 : Map loaded\n");
    diagnostics.gameLog = gameLog;
    // Only the path is set here; the folder itself is not created.
    diagnostics.clientLogFolder = files.filePath(QStringLiteral("client"));
}

// `enabled` and the recipient are fixed when this is called, while the lambda reads `answer` at
// each send.
hn::ReportSender Scene::sender() {
    return {
        .enabled = deliveryEnabled,
        .recipient = QStringLiteral("reports@haulnet.example"),
        .send =
            [this](const QUuid& id, const QString&) {
                QPromise<hn::ReportDelivery::Receipt> promise;
                // The future is taken while the promise is still here, because in the open case
                // below the promise is moved away before the return.
                QFuture<hn::ReportDelivery::Receipt> future = promise.future();
                promise.start();
                if (answer == Answer::never) {
                    // A QPromise destroyed before it has finished cancels its future, and the page
                    // would then see an end. Moved into the scene, it stays open for as long as
                    // the picture needs it.
                    pending.emplace(std::move(promise));
                    return future;
                }
                if (answer == Answer::accepts) {
                    // The receipt carries the id of the report that was sent, so it matches the
                    // request.
                    promise.addResult(hn::ReportDelivery::Receipt{QStringLiteral("accepted"), id});
                } else {
                    // The error is stored in the future and thrown when the result is read there,
                    // not at this point.
                    promise.setException(std::make_exception_ptr(
                        hn::ReportDeliveryError(hn::ReportDeliveryError::Kind::badServerResponse,
                                                QStringLiteral("the service answered 503"))));
                }
                // Needed after a result and after an error alike; until then the future does not
                // count as finished.
                promise.finish();
                return future;
            },
    };
}

// One finished launch of ETS2: loaded after 12 s, played for 9 min 54 s.
void finishedLaunch(Scene& scene, const QDateTime& start, hn::LaunchStage end) {
    // Both later times count from `start`: the game is loaded at 12 seconds and the launch ends at
    // 12 + 594 = 606. The 594 seconds are the 9 minutes 54 seconds of play.
    hn::SessionActivity& activity = scene.activity;
    activity.begin(hn::GameKind::ets2, start);
    activity.transition(hn::LaunchStage::steam);
    activity.transition(hn::LaunchStage::playing);
    activity.loaded(start.addSecs(12));
    activity.finish(end, std::nullopt, start.addSecs(12 + 594));
}

// Two earlier launches in the history, the last one finished, and a
// captured failure.
void recordedLaunches(Scene& scene) {
    // Set before the first launch, so that all three launches below happen with the history on.
    // They are recorded from the oldest to the newest: two days, one day and one hour before the
    // shot time.
    scene.activity.setKeepHistory(true);
    finishedLaunch(scene, kShotTime.addDays(-2), hn::LaunchStage::finished);
    scene.activity.begin(hn::GameKind::ats, kShotTime.addDays(-1));
    // Gives the failed launch one retry before it ends with "freeze" after 250 seconds. The
    // capture follows the finish, so it is taken of a launch that has already failed.
    scene.activity.retry();
    scene.activity.finish(hn::LaunchStage::failed, QStringLiteral("freeze"),
                          kShotTime.addDays(-1).addSecs(250));
    scene.activity.capture(QStringLiteral("launch_failed"));
    finishedLaunch(scene, kShotTime.addSecs(-3600), hn::LaunchStage::finished);
}

// A launch under way, updating the mod files.
void launchUnderWay(Scene& scene) {
    // Counts back 83 seconds from the machine's own clock, while the finished launches count from
    // kShotTime.
    scene.activity.begin(hn::GameKind::ets2, QDateTime::currentDateTimeUtc().addSecs(-83));
    scene.activity.transition(hn::LaunchStage::steam);
    scene.activity.transition(hn::LaunchStage::updating);
}

// A failure report to open: the last launch failed and was captured.
void failedLaunch(Scene& scene) {
    // Lasts 20 seconds, from 300 to 280 before the shot time. The console lines are added while
    // the launch is under way, and the capture comes last, when the lines and the reason are both
    // recorded.
    scene.activity.begin(hn::GameKind::ets2, kShotTime.addSecs(-300));
    scene.activity.append(QStringLiteral(
        "** INFO **  Checking mod files\n** ERROR **  Steam is not running in the bottle\n"));
    scene.activity.finish(hn::LaunchStage::failed, QStringLiteral("steam"),
                          kShotTime.addSecs(-280));
    scene.activity.capture(QStringLiteral("launch_failed"));
}

// The unnamed scene parameter is there so that the function fits Shot::act and can stand in the
// table directly.
void openReport(hn::ReportsViews& views, Scene&) {
    views.activity()->openLastReport();
}

// Gives consent first and then sends at once. The report-confirm shot calls requestSend() instead
// and stops there. What the page shows afterwards depends on the scene's `answer`.
void sendReport(hn::ReportsViews& views, Scene& scene) {
    openReport(views, scene);
    views.activity()->report()->setConsent(true);
    views.activity()->report()->send();
}

void waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// The diagnostics sheet after its report was built and saved where the panel says.
void saveDiagnostics(hn::ReportsViews& views, Scene&) {
    // The report begins to build when the sheet opens, so saving waits for that to end. The second
    // wait lets the save itself finish, whether it succeeds or fails.
    waitUntil([&] { return !views.diagnostics()->busy(); });
    views.diagnostics()->save();
    waitUntil([&] { return !views.diagnostics()->busy(); });
}

// The update driver of a shot: configured with a fake updater when the shot
// plays one, else without an updater. Backups are shown under a fixed place.
hn::AppUpdates::Options updateOptions(const Shot& shot, hn::FakeUpdaterFactory& factory) {
    // The options receive a function obtained from `factory`, so the factory has to outlive the
    // application. render() later asks the same factory for the updater that was made.
    hn::AppUpdates::Options options;
    options.backupRoot = QStringLiteral(
        "/Users/you/Library/Application Support/Haulnet Mac Launcher/Backups/org.haulnet.launcher");
    options.info = QVariantMap();
    if (shot.updates) {
        // Set only for shots that play the updater. The key is 32 bytes in base64, the length an
        // Ed25519 public key has.
        options.info = QVariantMap{
            {QStringLiteral("SUFeedURL"),
             QStringLiteral("https://updates.example.org/appcast.xml")},
            {QStringLiteral("SUPublicEDKey"), QString::fromLatin1(QByteArray(32, 'k').toBase64())}};
        options.controllers = factory.function();
    }
    return options;
}

// A bottle with both games installed in its Steam library, so the cards show
// their installed state.
QString sampleBottle(const QTemporaryDir& folder) {
    // Creates an empty file where BottleLayout expects each game's program. The paths come from
    // BottleLayout too, so the sample follows a change of the layout. The bottle lasts as long as
    // the temporary folder it is made in.
    const QString bottle = folder.filePath(QStringLiteral("Steam"));
    for (hn::GameKind game : hn::GameKinds::allCases()) {
        const QString executable = hn::BottleLayout::gameExecutable(
            hn::BottleLayout::automaticGameDirectory(bottle, game), game);
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(executable).path());
        QFile(executable).open(QIODevice::WriteOnly);
    }
    return bottle;
}

// The games page of a model in `shell`: every check passes when it is ready,
// else the game is missing and nothing is installed.
hn::ScriptedGamesModel::State gamesFor(const hn::ScriptedShellModel::State& shell,
                                       const QString& bottle) {
    // Derives the page's values from the shell's state, so the caller must have applied the shot's
    // `state` before this is called.
    hn::ScriptedGamesModel::State games;
    // Only the fourth check follows the shell; the others pass in either case. A shot that needs
    // another one to fail replaces the list in its `games` callback.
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
    // A plain row for the table below, turned into TruckServer objects at the end. Its text fields
    // point to literals, which fromLatin1() copies.
    struct Row {
        qint64 id;
        const char* game;
        const char* name;
        bool online;
        qint64 players, queue, places;
    };
    // The rows cover the cases the page tells apart: 101 has a queue, 103 is full with 4200 of
    // 4200 places, 105 is offline, and 201 belongs to the other game. The favourites in the shots
    // refer to these ids, so they change together.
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
    // Today's date with a fixed 17:04, so the time of day is the same in every run while the date
    // is the current one.
    s.updated = QDateTime(QDate::currentDate(), QTime(17, 4));
    s.stale = false;
    s.favorites = {101, 103};
}

void ready(hn::ScriptedShellModel::State& s) {
    // The text is looked up at the moment of the call. It comes out in the shot's language because
    // render() sets the language before it calls `state`.
    s.ready = true;
    s.statusText = hn::L(QStringLiteral("Indításra kész"));
}

// The item named `name` in the visual tree below `root` (pages and sheets
// are made by loaders, so they are not QObject children of the window).
QQuickItem* findItem(QQuickItem* root, QLatin1String name) {
    // Searches depth first, a child before that child's own children, and returns the first match.
    // `root` itself is not tested, and null means that the item does not exist, for instance
    // because its loader has not made it yet.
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
    // Written as a number because the image class belongs to Qt's private headers. The loop below
    // tests the class by name for the same reason.
    constexpr int loading = 2; // QQuickImageBase::Loading
    for (QQuickItem* child : root->childItems()) {
        if (child->inherits("QQuickImageBase") && child->property("status").toInt() == loading)
            return true;
        if (imageLoading(child))
            return true;
    }
    return false;
}

// Where a scrolled-to item ends up: its top near the page's top, or its
// bottom edge just inside the page's bottom.
enum class Edge { top, bottom };

// Scrolls the page that holds the item named `name` so that it shows at `edge`.
bool scrollTo(QQuickWindow* window, const char* name, Edge edge) {
    // Gives the loaders time to create the page's items and to lay them out before anything is
    // searched or measured.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QQuickItem* item = findItem(window->contentItem(), QLatin1String(name));
    if (!item)
        return false;
    // Walks up from the item to the nearest Flickable, which is the view that scrolls it; views
    // further out are left as they are.
    for (QQuickItem* each = item->parentItem(); each; each = each->parentItem()) {
        if (!each->inherits("QQuickFlickable"))
            continue;
        // The rectangle is relative to the visible part of the view, so it already includes the
        // present scroll position. That is why the offset below is added to the current contentY.
        const QRectF place = item->mapRectToItem(each, item->boundingRect());
        // Leaves 24 pixels above the item or 30 below it. For Edge::bottom, an item that ends at
        // 900 in a view 600 high gives 900 - 600 + 30 = 330.
        const qreal offset =
            edge == Edge::top ? place.top() - 24 : place.bottom() - each->height() + 30;
        // The furthest the view may scroll. With content shorter than the view it is 0 and not
        // negative, since std::clamp needs a lower bound no greater than the upper one. With a
        // content height of 800 in a view of 600, the 330 from above is cut to 200.
        const qreal last =
            std::max<qreal>(0, each->property("contentHeight").toReal() - each->height());
        each->setProperty("contentY",
                          std::clamp<qreal>(each->property("contentY").toReal() + offset, 0, last));
        return true;
    }
    // The item exists but nothing around it scrolls, so it is shown where it is and the shot goes
    // on.
    return true;
}

// Takes one shot in three phases: prepare the models, start the application with them, then act in
// the window and save the picture. Each call makes its own models, stores and temporary folders,
// so nothing but the standard store is left for the next shot. A false result means that no
// picture was saved, and a message for a missing item, control or file goes to stderr.
bool render(const Shot& shot, const hn::Bundle& bundle, const QDir& out) {
    // The texts are looked up in the language of the standard store: one of
    // the shot's own, never the user's.
    hn::UserDefaults::setStandard(std::make_shared<hn::MemoryUserDefaults>(
        QVariantMap{{hn::AppLanguages::defaultsKey,
                     QString::fromLatin1(shot.language ? shot.language : "en")}}));
    hn::ScriptedShellModel model;
    // L() takes the Hungarian text as its key here. These are the values for a launcher that is
    // not set up; `state` runs next and may replace them.
    model.state.statusText = hn::L(QStringLiteral("Beállítás szükséges"));
    model.state.logText = hn::L(QStringLiteral("Az indító készen áll.\n"));
    if (shot.state)
        shot.state(model.state);
    // A store separate from the standard one that holds the language. It records the setup as
    // completed and the microphone introduction as shown, as in a launcher that has been used
    // before; the wizard shots open the wizard themselves.
    hn::MemoryUserDefaults defaults({{QStringLiteral("setupCompletedVersion"), 1},
                                     {QStringLiteral("microphoneOnboardingShown"), true}});
    hn::FakeAppShell shell;
    hn::NotificationCenter center;
    QTemporaryDir folder;
    hn::ScriptedGamesModel games;
    // Derived from the state after the shot has changed it. A shot with neither `state` nor
    // `games` gets an empty bottle path, which is the page before any setup.
    games.state =
        gamesFor(model.state, shot.state || shot.games ? sampleBottle(folder) : QString());
    // Runs after the derived values are in place, so it can change some of them or build on the
    // selected bottle.
    if (shot.games)
        shot.games(games.state);
    hn::FakeMicrophoneAccess microphone(shot.microphone);
    hn::FakeWorkspace workspace;
    // A refresh the views ask for changes nothing: each shot shows its state.
    hn::ScriptedServerList servers;
    if (shot.servers)
        shot.servers(servers.state);
    hn::FakeUpdaterFactory updaters;
    // Shared, because the update host made later keeps using it. The running flag is copied here
    // once, after `state` has set it.
    auto engine = std::make_shared<hn::ScriptedEngineState>();
    engine->running = model.state.running;
    // Declared before the application, which keeps references and callbacks into the scene; being
    // destroyed after it, the scene stays valid to the end.
    Scene scene(kShotTime);
    if (shot.scene)
        shot.scene(scene);
    // Declared after the objects it refers to and so destroyed before them. New objects passed
    // here belong above this line.
    hn::LauncherApp app({
        .model = model,
        .shell = shell,
        .defaults = defaults,
        .microphone = hn::GamesViews::statusReader(microphone),
        .center = center,
        .games = games,
        .microphoneAccess = microphone,
        .workspace = workspace,
        .activity = scene.activity,
        .panels = scene.panels,
        .settings = hn::ScriptedSettingsModel::factory(&scene.settings),
        .diagnosticsInputs = [&scene] { return scene.diagnostics; },
        .clock = shot.setup ? tickingClock() : hn::steadyUiClock(),
        .bundle = bundle,
        .servers = &servers,
        .updates = updateOptions(shot, updaters),
        .updateHost = [engine] { return std::make_unique<hn::ScriptedUpdateHost>(engine); },
        .reportSender = scene.sender(),
    });
    if (!app.showMainWindow())
        return false;
    // The factory has a last updater only when the driver asked for one, so the test also covers a
    // driver that made none.
    if (shot.updates && updaters.last())
        shot.updates(app, updaters.last()->fake);
    app.window()->setPage(shot.page);
    // Relies on showMainWindow() having succeeded, since constFirst() needs a list that is not
    // empty. If the root is not a window the pointer is null, the steps on it are skipped and the
    // save at the end fails.
    auto* window = qobject_cast<QQuickWindow*>(app.engine()->rootObjects().constFirst());
    if (window && shot.minimumSize)
        window->resize(window->minimumSize());
    // Set before `act`, because some shots open a sheet or start the import through these two
    // pointers.
    scene.window = app.window();
    scene.settingsViews = app.settings();
    if (shot.sheets)
        shot.sheets(*app.window());
    if (shot.act)
        shot.act(*app.reports(), scene);
    // Comes after `sheets`, which opens the wizard whose steps are pressed here.
    if (shot.setup)
        shot.setup(*app.settings()->setup());
    if (window && shot.press) {
        // The control may be on a page that a loader is still making, so a few rounds run before
        // the search.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QQuickItem* control = findItem(window->contentItem(), QLatin1String(shot.press));
        // Raises the control's `clicked` signal directly, with no mouse event, so it works
        // wherever the control is on the page. The call fails when the item has no such signal,
        // which is reported like a missing item.
        if (!control || !QMetaObject::invokeMethod(control, "clicked")) {
            std::fprintf(stderr, "%s: no control named %s to press\n", shot.name, shot.press);
            return false;
        }
    }
    // Follows the press, because a press can open a group and move the items below it.
    if (window && shot.scrollTo && !scrollTo(window, shot.scrollTo, Edge::top)) {
        std::fprintf(stderr, "%s: nothing named %s to scroll to\n", shot.name, shot.scrollTo);
        return false;
    }
    if (window && shot.focus) {
        QQuickItem* control = findItem(window->contentItem(), QLatin1String(shot.focus));
        if (!control) {
            std::fprintf(stderr, "%s: no control named %s\n", shot.name, shot.focus);
            return false;
        }
        // With the Tab reason Qt Quick Controls set `visualFocus`, which draws the focus ring;
        // focus from a mouse click would leave it off.
        control->forceActiveFocus(Qt::TabFocusReason);
    }
    // Has to come before the scroll to `showItem`, because the item's place depends on the height
    // of the window.
    if (window && shot.servers)
        window->resize(window->minimumSize());
    if (window && shot.showItem && !scrollTo(window, shot.showItem, Edge::bottom)) {
        std::fprintf(stderr, "%s: no item named %s\n", shot.name, shot.showItem);
        return false;
    }
    // Let bindings, deferred scrolls and popup transitions settle.
    for (int i = 0; i < 20 && !scene.grabAtOnce; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    QElapsedTimer waited;
    waited.start();
    // Ends after 10 seconds at the latest, so an image that never finishes loading costs time but
    // does not hang the tool; the picture is then taken without it.
    while (window && imageLoading(window->contentItem()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const QString path = out.filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    // Stays false without a window as well as when the file cannot be written.
    const bool saved = window && window->grabWindow().save(path);
    if (!saved) {
        std::fprintf(stderr, "Could not render %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The tools card alone, as wide as the settings page's column at the
// window's minimum size (the settings page itself is not built yet); its
// setup button waits while an update is busy.
bool renderToolsCard(bool updatesBusy, const QDir& out) {
    hn::UiRuntime runtime;
    QQmlEngine engine;
    // Comes before the component is loaded, so that the Haulnet import in the text below can be
    // found.
    runtime.prepare(engine);
    hn::ScriptedShellModel model;
    // Declared before `root`, so it outlives the QML object that holds a pointer to it.
    hn::SetupSupportModel tools(model, {});
    tools.setUpdatesBusy(updatesBusy);
    QQmlComponent component(&engine);
    // A small window written inline, since the card needs a host. With 30 pixels on each side the
    // card is 825 - 60 = 765 wide, and the window's height follows the card's. The file name
    // passed at the end gives the text an address for relative names and error messages.
    component.setData("import QtQuick\nimport Haulnet\n"
                      "Window {\n  id: host\n  required property SetupSupportModel tools\n"
                      "  width: 825; height: card.height + 60; visible: true\n"
                      "  color: LauncherStyle.background\n"
                      "  SetupSupportView { id: card; x: 30; y: 30; width: parent.width - 60;"
                      " tools: host.tools }\n}\n",
                      hn::UiRuntime::view(QStringLiteral("ToolsCardShot.qml")));
    // `tools` is a required property, so it has to be given at creation; setting it afterwards
    // would be too late and nothing would be created.
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("tools"), QVariant::fromValue(&tools)}}));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    // Null when the text did not compile, when nothing was created, or when the root is no window;
    // the component's error text covers the first two.
    if (!window) {
        std::fprintf(stderr, "The tools card did not load: %s\n",
                     qPrintable(component.errorString()));
        return false;
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const QString path = out.filePath(updatesBusy ? QStringLiteral("tools-card-disabled.png")
                                                  : QStringLiteral("tools-card.png"));
    if (!window->grabWindow().save(path)) {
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
    // The number of rows is rounded up: 20 names give (20 + 8) / 9 = 3 rows, so the sheet is 576
    // by 192 pixels.
    QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * cell,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(hn::LauncherStyle::background());
    QPainter painter(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const QImage icon =
            hn::IconImageProvider::render(names[i], hn::LauncherStyle::text(), QSize(48, 48));
        // The 8 pixels centre a 48 pixel icon in its cell of 64. Icon 10 is in column 1 and row 1
        // and lands at (72, 72).
        painter.drawImage((i % columns) * cell + 8, (i / columns) * cell + 8, icon);
    }
    // Finishes the painting before the sheet is saved.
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
    // Takes the user's choice and drops it; no button is pressed while these pictures are taken.
    const auto ignore = [](bool) {};
    // Each entry pairs a file name with the call that brings a window into that state. Some
    // entries refer to `item` and `ignore` by reference, which is fine as long as the table is
    // used inside this function.
    const std::pair<const char*, std::function<void(hn::UpdaterWindow&)>> states[] = {
        {"updater-found", [&](auto& w) { w.showUpdateFound(item, ignore); }},
        {"updater-downloading",
         [](auto& w) {
             w.showDownloadStarted([] {});
             // Progress follows the start of the download, as in a real one, and shows 42 of 100.
             w.showDownloadProgress(42, 100);
         }},
        {"updater-ready", [&](auto& w) { w.showReadyToInstall(item, ignore); }},
        {"updater-check-failed",
         [](auto& w) { w.showCheckFailure(hn::UpdateUserDriver::CheckFailure::unreachable, {}); }},
        {"updater-failed", [](auto& w) { w.showFailure({}); }},
    };
    bool all = true;
    for (const auto& [name, show] : states) {
        // A new window for each state, so that no text or button remains from the one before.
        hn::UpdaterWindow window(hn::LauncherUpdater::text(), hn::LauncherUpdater::look());
        show(window);
        QCoreApplication::processEvents();
        const QString path = out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        std::printf("%s\n", qPrintable(path));
        // Saves before it looks at `all`, so one failure does not keep the later states from being
        // drawn.
        all = window.grab().save(path) && all;
    }
    return all;
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt's offscreen screen is 800 x 800 by default, and the window fits itself into its
    // screen: the shots are taken on a desktop's.
    QTemporaryDir screens;
    // A platform chosen by the caller is respected; the wider screen is set up only when the
    // variable is empty.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && screens.isValid()) {
        // Closed at the end of this block, which puts its contents on disk before QApplication
        // reads it. The temporary folder lives until main returns.
        QFile config(screens.filePath(QStringLiteral("screens.json")));
        if (config.open(QIODevice::WriteOnly) &&
            config.write(R"({"windowFrameMargins": true, "screens": [{"name": "OffscreenScreen",)"
                         R"( "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96,)"
                         R"( "logicalBaseDpi": 96, "dpr": 1}]})") > 0)
            qputenv("QT_QPA_PLATFORM",
                    "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    }
    // Reached with the variable still empty when the screen file could not be written; the shots
    // are then taken on the default screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the variable is set, because the constructor chooses the platform.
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
    // Comes before the first text is looked up; the tool's own folder has no texts to offer.
    hn::L10n::setDefaultBundle(bundle);
    // The tool neither reads nor writes the user's own settings; each shot
    // sets its language.
    hn::UserDefaults::setStandard(std::make_shared<hn::MemoryUserDefaults>());
    // Without an argument the pictures go to a folder named screenshots below the current one,
    // which is created if needed.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "Cannot create the folder %s\n", qPrintable(out.path()));
        return 1;
    }
    using hn::LauncherPage;
    using hn::MicrophoneAuthorization;
    const auto authorized = MicrophoneAuthorization::authorized;
    // The empty braces and null pointers skip fields up to the one a shot needs; in order they are
    // state, sheets, games, focus, updates, servers and showItem. The callbacks run inside
    // render(), so texts they look up are in the shot's language.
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
             // Called first because it also sets the status text, which the line two below
             // replaces.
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
             // Has the installed version but no supported one to compare it with, hence the
             // unknown state.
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
        {"servers-list",
         LauncherPage::servers,
         authorized,
         ready,
         {},
         {},
         nullptr,
         {},
         serversListed},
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
             // No servers are set, only a favourite's id, as when the first request for the list
             // fails.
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
             // Starts from the full list and then marks it as failed and stale, so the page has
             // old servers to show beside the failure.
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
             // The only favourite is the list's one ATS row, and none of the ETS2 servers is among
             // the favourites.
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
        {"updates-idle",
         LauncherPage::updates,
         authorized,
         ready,
         {},
         {},
         nullptr,
         [](hn::LauncherApp&, hn::FakeUpdater& updater) { updater.setCanCheck(true); }},
        {"updates-found",
         LauncherPage::updates,
         authorized,
         ready,
         {},
         {},
         nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             hn::AppUpdates& updates = app.updates();
             // The session is marked as running before the update is reported, the order in which
             // a real updater would do it.
             updater.setSessionInProgress(true);
             hn::UpdateItem item;
             item.version = QStringLiteral("150");
             item.displayVersion = QStringLiteral("1.5.0");
             updates.updateFound(item);
             updates.downloadStarting();
         }},
        {"updates-running",
         LauncherPage::updates,
         authorized,
         [](auto& s) {
             ready(s);
             s.running = true;
             s.statusText = hn::L(QStringLiteral("Haulnet fut"));
         },
         {},
         {},
         nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             updater.setCanCheck(true);
             // The error has a domain other than the updater's own, unlike the one in
             // updates-check-failed, and comes while the game is running.
             app.updates().updateCycleFinished(hn::UpdaterError{QStringLiteral("x"), 2, QString()});
         }},
        {"updates-checking",
         LauncherPage::updates,
         authorized,
         ready,
         {},
         {},
         nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             updater.setCanCheck(true);
             // Asked while the fake still allows a check. The two calls after it then put the fake
             // into a running session, so their order matters.
             app.updates().check();
             // As the updater does while its session runs.
             updater.setSessionInProgress(true);
             updater.setCanCheck(false);
         }},
        {"updates-check-failed",
         LauncherPage::updates,
         authorized,
         ready,
         {},
         {},
         nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             updater.setCanCheck(true);
             // Uses the updater's own domain and its code for a feed that cannot be reached, so
             // the page can name that cause.
             app.updates().updateCycleFinished(hn::UpdaterError{
                 hn::UpdaterErrors::domain, hn::UpdaterErrors::feedUnreachable, QString()});
         }},
        {"updates-beta-chosen",
         LauncherPage::updates,
         authorized,
         ready,
         {},
         {},
         nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             updater.setCanCheck(true);
             app.updates().setChannel(hn::UpdateChannel::beta);
             // A cycle that ends without an error, so the page is shown at rest on the new
             // channel.
             app.updates().updateCycleFinished(std::nullopt);
         }},
        {"sheet-beta",
         LauncherPage::updates,
         authorized,
         ready,
         {},
         {},
         nullptr,
         [](hn::LauncherApp& app, hn::FakeUpdater& updater) {
             updater.setCanCheck(true);
             // Goes through the page's model, while updates-beta-chosen sets the channel on the
             // driver directly; here the sheet that opens is the subject of the picture.
             app.updateCenter()->maintenance()->chooseChannel(1);
         }},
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
    const auto showDiagnostics = [](hn::ContentViewModel& w) { w.setShowDiagnostics(true); };
    const auto diagnosticsShot = [&](const char* name, std::function<void(Scene&)> scene,
                                     std::function<void(hn::ReportsViews&, Scene&)> act) {
        // Opens the diagnostics sheet over the settings page. `scene` prepares what the report
        // reads and where it is saved, and `act` decides how far the report gets before the
        // picture.
        Shot shot{name, LauncherPage::settings, authorized, ready, showDiagnostics};
        shot.scene = std::move(scene);
        shot.act = std::move(act);
        shot.minimumSize = true;
        return shot;
    };
    const auto activityShot =
        [&](const char* name, std::function<void(hn::ScriptedShellModel::State&)> state,
            std::function<void(Scene&)> scene,
            std::function<void(hn::ReportsViews&, Scene&)> act = {}, const char* press = nullptr) {
            // Shows the games page scrolled to the activity panel. `state` and `scene` are
            // separate inputs, so a running shot has to say so in both the shell and the recorded
            // activity.
            Shot shot{name, LauncherPage::games, authorized, std::move(state), {}};
            shot.scene = std::move(scene);
            shot.act = std::move(act);
            shot.scrollTo = "activityPanel";
            shot.minimumSize = true;
            shot.press = press;
            return shot;
        };
    const auto running = [](hn::ScriptedShellModel::State& s) {
        ready(s);
        s.running = true;
        s.statusText = hn::L(QStringLiteral("Haulnet fut"));
    };
    const auto answering = [](Scene::Answer answer) {
        // Captures the answer by value, because the outer call has returned long before the scene
        // is prepared.
        return [answer](Scene& scene) {
            failedLaunch(scene);
            scene.answer = answer;
        };
    };
    const auto savingTo = [](const char* file) {
        return [file](Scene& scene) {
            // A bare name is placed in the scene's temporary folder; a path that starts with a
            // slash is used as it stands. So "/nonexistent/Haulnet-Diagnostics.zip" names a folder
            // that is not there, and the save fails as the shot wants.
            scene.panels.answer = QString::fromUtf8(file).startsWith(QLatin1Char('/'))
                                      ? QString::fromUtf8(file)
                                      : scene.files.filePath(QString::fromUtf8(file));
        };
    };
    Shot building = diagnosticsShot("diagnostics-building", {}, [](hn::ReportsViews&, Scene& s) {
        // Laid out with the page first, then the
        // sheet that has just begun its report.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // Opened here and not in `sheets`, so the report starts right before the picture. The flag
        // set next skips the settling rounds in which it could finish.
        s.window->setShowDiagnostics(true);
        s.grabAtOnce = true;
    });
    // Clears the callback that diagnosticsShot() set; otherwise the sheet would open earlier and
    // the rounds in `act` could complete its report.
    building.sheets = {};
    const Shot supportShots[] = {
        activityShot("activity-empty", ready, {}),
        activityShot("activity-running", running, launchUnderWay),
        activityShot("activity-latest", ready,
                     [](Scene& s) {
                         finishedLaunch(s, kShotTime.addSecs(-3600), hn::LaunchStage::finished);
                     }),
        activityShot("activity-history", ready, recordedLaunches, {}, "historyGroup"),
        activityShot("activity-clear", ready, recordedLaunches,
                     [](hn::ReportsViews& v, Scene&) { v.activity()->requestClear(); }),
        activityShot("report-ready", ready, failedLaunch, openReport),
        activityShot("report-confirm", ready, failedLaunch,
                     [](hn::ReportsViews& v, Scene& s) {
                         openReport(v, s);
                         v.activity()->report()->setConsent(true);
                         // Stops at the request, so the confirmation is still open in the picture.
                         v.activity()->report()->requestSend();
                     }),
        activityShot("report-sending", ready, answering(Scene::Answer::never), sendReport),
        activityShot("report-sent", ready, answering(Scene::Answer::accepts), sendReport),
        activityShot("report-failed", ready, answering(Scene::Answer::refuses), sendReport),
        activityShot(
            "report-delivery-off", ready,
            [](Scene& s) {
                failedLaunch(s);
                // Effective because render() runs this callback before it asks the scene for its
                // sender.
                s.deliveryEnabled = false;
            },
            openReport),
        building,
        diagnosticsShot("diagnostics-ready", {},
                        [](hn::ReportsViews& v, Scene&) {
                            waitUntil([&] { return !v.diagnostics()->busy(); });
                        }),
        diagnosticsShot("diagnostics-saved", savingTo("Haulnet-Diagnostics.zip"), saveDiagnostics),
        diagnosticsShot("diagnostics-failed", savingTo("/nonexistent/Haulnet-Diagnostics.zip"),
                        saveDiagnostics),
    };
    // The settings page at the window's minimum size in each language, at
    // its top and scrolled to its end, and the import's confirmation.
    const auto settingsShot = [](const char* name, const char* language, const char* showItem) {
        // A launcher that is set up except for one part. A null `showItem` leaves the page at its
        // top; a name scrolls that item to the bottom edge.
        Shot shot{name, LauncherPage::settings, MicrophoneAuthorization::authorized, ready, {}};
        shot.games = [](hn::ScriptedGamesModel::State& g) {
            g.bottlePaths = {QStringLiteral("/Users/player/Library/Application Support/"
                                            "CrossOver/Bottles/Steam"),
                             QStringLiteral("/Volumes/Games/Bottles/Steam")};
            // Depends on the list set just above, and the game folder below is built from this
            // path in turn, so the three keep their order.
            g.selectedBottlePath = g.bottlePaths.constFirst();
            g.gameDirectory = g.selectedBottlePath +
                              QStringLiteral("/drive_c/Program Files (x86)/Steam/steamapps/"
                                             "common/Euro Truck Simulator 2");
            g.checks = {
                hn::EnvironmentCheck(QStringLiteral("CrossOver"), QStringLiteral("24.0.0"), true),
                hn::EnvironmentCheck(QStringLiteral("CrossOver bottle"), QStringLiteral("Steam"),
                                     true),
                hn::EnvironmentCheck(QStringLiteral("Windows Steam"), QStringLiteral("steam.exe"),
                                     true),
                hn::EnvironmentCheck(QStringLiteral("Euro Truck Simulator 2"),
                                     QStringLiteral("eurotrucks2.exe"), true),
                hn::EnvironmentCheck(QStringLiteral("haulnet-cli"), QStringLiteral("not found"),
                                     false)};
            // Matches the last check in the list, the only one that fails.
            g.issue = hn::LaunchIssue::cli;
        };
        shot.minimumSize = true;
        shot.showItem = showItem;
        shot.language = language;
        return shot;
    };
    Shot importShot = settingsShot("settings-import-confirm", "en", nullptr);
    importShot.scene = [](Scene& s) {
        // Settings as another player would have exported them: German, with both games in a bottle
        // under a different home folder, so the paths do not belong to this machine.
        hn::SettingsTransfer record;
        record.language = QStringLiteral("de");
        record.game = QStringLiteral("Euro Truck Simulator 2");
        hn::GameProfile missing;
        missing.bottle = QStringLiteral("/Users/friend/Bottles/Steam");
        missing.directory = QStringLiteral("/Users/friend/Games/ETS2");
        record.profiles = {{QStringLiteral("Euro Truck Simulator 2"), missing},
                           {QStringLiteral("American Truck Simulator"), missing}};
        const QString file = s.files.filePath(QStringLiteral("Haulnet-Settings.json"));
        // Closed when the callback returns, and so complete on disk before `act` starts the import
        // that reads it. The bytes come from the launcher's own export function, which keeps the
        // file in the format the import expects.
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(hn::SettingsTransferView::exportBytes(record));
        s.panels.answer = file;
    };
    importShot.act = [](hn::ReportsViews&, Scene& s) {
        s.settingsViews->transfer()->chooseImport();
    };
    // Browse… found a folder that is no bottle.
    const auto refused = [](Shot shot) {
        // Wraps the shot's own `games` callback, copied into the capture before the field is
        // overwritten, and adds the refused folder afterwards. The shot passed in must have such a
        // callback, because calling an empty std::function throws.
        shot.games = [games = shot.games](hn::ScriptedGamesModel::State& g) {
            games(g);
            g.refusedBottlePath = QStringLiteral("/Users/player/Downloads");
        };
        return shot;
    };
    const Shot settingsShots[] = {
        settingsShot("settings-en", "en", nullptr),
        refused(settingsShot("settings-bottle-refused-en", "en", "bottleRefusal")),
        settingsShot("settings-en-end", "en", "checksPanel"),
        settingsShot("settings-de", "de", nullptr),
        settingsShot("settings-de-end", "de", "checksPanel"),
        settingsShot("settings-hu", "hu", nullptr),
        settingsShot("settings-hu-end", "hu", "checksPanel"),
        importShot,
    };
    // The setup wizard: each step in each language at the window's minimum
    // size, the final step ready and not ready (the microphone refused).
    const auto setupShot = [&](std::string name, const char* language, int step,
                               MicrophoneAuthorization microphone) {
        // The name is filled in further down, once its text is stored. The setup is marked active
        // on the model before the wizard is shown.
        Shot shot{nullptr, LauncherPage::games, microphone, ready, [](hn::ContentViewModel& w) {
                      w.model().setSetupActive(true);
                      w.setShowSetup(true);
                  }};
        shot.language = language;
        shot.minimumSize = true;
        // Real readiness rows over the sample bottle: CrossOver itself is
        // not on this machine.
        shot.games = [](hn::ScriptedGamesModel::State& g) {
            g.bottlePaths = {g.selectedBottlePath};
            // Evaluates the real checks for the sample bottle. The empty paths stand for the
            // programs that are not installed here, so their rows fail, while the game's file
            // exists.
            g.checks = hn::ReadinessChecks::evaluate({
                .winePath = QString(),
                .bottlePath = g.selectedBottlePath,
                .steamPath = hn::BottleLayout::steamExecutable(g.selectedBottlePath),
                .game = hn::GameKind::ets2,
                .gameExecutablePath =
                    hn::BottleLayout::gameExecutable(hn::BottleLayout::automaticGameDirectory(
                                                         g.selectedBottlePath, hn::GameKind::ets2),
                                                     hn::GameKind::ets2),
                .cliPath = QString(),
                .injectorPath = QString(),
            });
        };
        shot.setup = [step](hn::SetupWizardModel& wizard) {
            // Steps 1 and 2 take that many presses. Step 3 takes two presses as well, since min(3,
            // 2) is 2, and then leaves the microphone step by its own call; step 0 stays on the
            // welcome page.
            for (int at = 0; at < std::min(step, 2); ++at)
                wizard.nextSetupStep();
            if (step == 3)
                wizard.microphoneStepDone();
        };
        // Owns the built names for the whole run, because a shot keeps only a pointer. A list
        // never moves its elements; in a vector, growth could move a short text and leave earlier
        // pointers dangling.
        static std::list<std::string> names;
        shot.name = names.emplace_back(std::move(name)).c_str();
        return shot;
    };
    std::vector<Shot> setupShots;
    // Six shots for each of the three languages, 18 pictures in all, with the language as the end
    // of the file name.
    for (const char* language : {"en", "de", "hu"}) {
        const std::string suffix = std::string("-") + language;
        setupShots.push_back(setupShot("setup-welcome" + suffix, language, 0, authorized));
        setupShots.push_back(setupShot("setup-requirements" + suffix, language, 1, authorized));
        setupShots.push_back(
            refused(setupShot("setup-bottle-refused" + suffix, language, 1, authorized)));
        setupShots.push_back(setupShot("setup-microphone" + suffix, language, 2,
                                       MicrophoneAuthorization::notDetermined));
        setupShots.push_back(setupShot("setup-ready" + suffix, language, 3, authorized));
        setupShots.push_back(
            setupShot("setup-incomplete" + suffix, language, 3, MicrophoneAuthorization::denied));
    }
    // The updater's window is drawn only if the icon sheet was saved. In the loops below the call
    // stands before `&& all`, so every shot is tried even after a failure.
    bool all = renderIcons(out) && renderUpdaterWindow(out);
    for (const Shot& shot : settingsShots)
        all = render(shot, bundle, out) && all;
    for (const Shot& shot : setupShots)
        all = render(shot, bundle, out) && all;
    for (const Shot& shot : shots)
        all = render(shot, bundle, out) && all;
    for (const Shot& shot : supportShots)
        all = render(shot, bundle, out) && all;
    // Sets no language of its own: the card uses the standard store left by the last support shot,
    // which is in English.
    all = renderToolsCard(false, out) && all;
    all = renderToolsCard(true, out) && all;
    // One picture that could not be made is enough for exit code 1, although the others have been
    // written.
    return all ? 0 : 1;
}
