// How fast the real window answers a user: the whole window over the real launcher model,
// offscreen, on a machine of its own (a temporary home, as the first-start walk has it). Each
// action is timed from the input event that starts it to the first frame that shows its result,
// and given as a ratio to a page switch, the anchor: what a user feels as an instant answer.
// The actions take turns, each round starting with the next one, so a machine whose speed
// drifts favours none; the figures are medians of the rounds. Beside them, the longest time
// the main thread stays away from its event loop while the freeze watchdog polls a 200 MiB game
// log and while the console takes 50 MB of output, against the same anchor.
//
// "Check now" on the update page runs in a second window, over the real updater against a
// local feed with a bottle whose winedbg answers only when let, as a cold bottle's does; a
// launch runs in a third, over a real model on the whole-program tests' launch machine (the
// real script in a pseudo-terminal, the test build of haulnet-cli, stand-in Wine programs).
// The three windows share the bench's main thread and memory, as one program's windows would:
// each round lets a launch end and a check end before the next action, but what a launch
// leaves behind reaches the other windows' figures. A launch that copied the program to start
// its script made the next frame of another window pay for every page it drew into.
//
// Run it on two pinned cores, as a small machine has them:
//   taskset -c 2,3 build-ci/bench/WindowReactionBench
// HN_REACTION_ONLY="launch, first console line|page switch, probe held" runs those two (and
// the anchor) alone, 40 rounds, to see one action and what it leaves for the next.
#include "Interleaved.h"
#include "e2e/support/LaunchWindowApp.h"
#include "e2e/support/WholeProgramTest.h"
#include "engine/l10n/L.h"
#include "engine/watchdog/FreezeWatchdog.h"
#include "ui/support/ColdBottleUpdateWindow.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/walk/RealLauncherWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The console's own entry, which the launch road's output goes through; this window has no
// launch to run, so the bench hands the output over as the road would.
namespace hn {
class LauncherModelTest {
public:
    static void appendLog(LauncherModel& model, const QString& text) { model.appendLog(text); }
};
} // namespace hn

namespace {

using namespace std::chrono_literals;

// Lets a frame that the preparation asked for come, so that every action starts from a
// window with none on its way. The offscreen window system draws a frame asked for one
// update interval (5 ms) later; a frame already asked for when the input came made the
// same page switch take 3 ms after one action and 7 ms after another.
void idle(QQuickWindow& window) {
    QElapsedTimer quiet;
    quiet.start();
    const auto frame =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { quiet.restart(); });
    QDeadlineTimer deadline(1s);
    while (quiet.elapsed() < 20 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(frame);
}

// Milliseconds from `act` to the first frame of `window` swapped once `shows` holds; -1 when
// none came.
double frameReaction(QQuickWindow& window, const std::function<void()>& act,
                     const std::function<bool()>& shows) {
    idle(window);
    bool shown = false;
    const auto frame = QObject::connect(&window, &QQuickWindow::frameSwapped, &window,
                                        [&] { shown = shown || shows(); });
    QElapsedTimer clock;
    clock.start();
    act();
    QDeadlineTimer deadline(30s);
    while (!shown && !deadline.hasExpired()) {
        window.update();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(frame);
    return shown ? ms : -1;
}

// Brings `window` to the front with the keyboard, as the user's click on it would: the page
// shortcuts answer only there.
void toFront(QQuickWindow& window) {
    if (QGuiApplication::focusWindow() == &window)
        return;
    window.requestActivate();
    if (!QTest::qWaitForWindowActive(&window))
        throw std::runtime_error("a window of the bench does not come to the front");
}

// Runs the event loop until `done` holds; throws with `what` when it never does.
void waitFor(const std::function<bool()>& done, const char* what) {
    if (!hn::test::spinUntil(done, 60s))
        throw std::runtime_error(what);
}

// Clicks `item` at its centre, without waiting for the window to settle.
void clickCentre(QQuickWindow& window, QQuickItem* item) {
    if (!item)
        throw std::runtime_error("an item the bench clicks is not shown");
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// The update page of the real window and updater, whose checks ask a cold bottle's winedbg
// first; it answers once the bench lets it.
class UpdateWindow {
public:
    UpdateWindow() {
        if (!m_updates.open())
            throw std::runtime_error("the update window did not come up");
        m_checkNow = m_updates.driver.named(QStringLiteral("checkNow"));
        if (!m_checkNow)
            throw std::runtime_error("the update page shows no \"Check now\"");
        // In the window's language, which the windows opened after it do not share.
        m_checking = hn::L(QStringLiteral("center.checking"));
    }

    QQuickWindow& window() { return m_updates.driver.window(); }
    hn::ContentViewModel& content() { return m_updates.driver.shell(); }

    // On the update page with no check under way and winedbg held.
    void prepare() {
        toFront(window());
        content().setPage(hn::LauncherPage::updates);
        waitFor([this] { return m_checkNow->isEnabled(); }, "\"Check now\" stays held");
        std::filesystem::remove(m_updates.release());
    }
    // A check under way, asking winedbg.
    void startCheck() {
        clickCentre(window(), m_checkNow);
        waitFor([this] { return m_updates.wine->invocationCount() > m_asked; },
                "the check never asks the bottle");
    }
    bool checking() const { return m_updates.phase() == m_checking; }
    // winedbg answers and the check ends, with nothing newer.
    void endCheck() {
        std::ofstream(m_updates.release()) << "go";
        // Its page in front again: a hidden page's controls are held.
        content().setPage(hn::LauncherPage::updates);
        waitFor([this] { return m_checkNow->isEnabled() && !checking(); },
                "the check does not end once winedbg answers");
        m_asked = m_updates.wine->invocationCount();
    }
    QQuickItem* checkNow() const { return m_checkNow; }

private:
    hn::test::ColdBottleUpdateWindow m_updates;
    QQuickItem* m_checkNow = nullptr;
    QString m_checking;
    std::size_t m_asked = 0;
};

// The launch machine of the whole-program tests (the launch script in a pseudo-terminal, the
// test build of haulnet-cli against a local HTTPS server, a stand-in Wine whose game prints a
// line and quits), with the whole window over a real model on it.
class LaunchWindow : public hn::test::WholeProgramTest {
public:
    LaunchWindow() {
        setUpWholeProgram({{"haulnet.scs", "the multiplayer mod\n"}});
        scriptWine(R"(
mkdir -p "$GAME_LOG_DIR"
printf 'Map loaded\n' > "$GAME_LOG_DIR/game.log.txt"
printf 'the window launched me\n'
)");
        defaults->setValue(QStringLiteral("setupCompletedVersion"), 1);
        m_launcher = std::make_unique<hn::test::LaunchWindowApp>(wholeProgramSetup());
        m_window = m_launcher->show();
        if (!m_window)
            throw std::runtime_error("the launch window is not shown");
        waitFor([this] { return model().isReady(); }, "the launch machine is not ready");
        // The console page is made once and kept, as after a user's first look at it.
        m_launcher->app().window()->setPage(hn::LauncherPage::console);
        waitFor([this] { return (m_console = consoleText()) != nullptr; },
                "the console page shows no console");
        m_launcher->app().window()->setPage(hn::LauncherPage::games);
        waitFor([this] { return (m_launch = launchButton()) != nullptr; },
                "the games page shows no launch button");
    }

    void TestBody() override {}

    QQuickWindow& window() { return *m_window; }
    hn::LauncherModel& model() { return m_launcher->model(); }

    // On the games page with no launch under way and an empty console.
    void prepare() {
        toFront(window());
        m_launcher->app().window()->setPage(hn::LauncherPage::games);
        waitForTheEnd();
        model().clearLog();
        waitFor([this] { return m_launch->isEnabled() && consoleShown().isEmpty(); },
                "the launch button stays held");
    }
    // Milliseconds from the click on the launch button to the first frame once `shows` holds;
    // the launch then runs to its end before the next action, which it would slow.
    double launchReaction(const std::function<bool()>& shows) {
        const double ms = frameReaction(
            window(), [this] { clickCentre(window(), m_launch); }, shows);
        waitForTheEnd();
        return ms;
    }
    // What the console page's text holds, as the console draws it once it is in front.
    QString consoleShown() const { return m_console->property("text").toString(); }

private:
    void waitForTheEnd() {
        waitFor([this] { return !model().isRunning() && !model().activity().current(); },
                "the launch does not end");
    }
    QQuickItem* consoleText() const {
        QQuickItem* page = hn::test::firstItem(m_window->contentItem(), [](QQuickItem* item) {
            return item->property("page").toInt() == static_cast<int>(hn::LauncherPage::console) &&
                   item->property("visited").toBool();
        });
        return page ? hn::test::firstItem(
                          page, [](QQuickItem* item) { return item->inherits("QQuickTextEdit"); })
                    : nullptr;
    }
    QQuickItem* launchButton() const {
        return hn::test::firstItem(m_window->contentItem(), [](QQuickItem* item) {
            return item->isVisible() && item->objectName() == QLatin1String("launchButton");
        });
    }

    std::unique_ptr<hn::test::LaunchWindowApp> m_launcher;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_console = nullptr;
    QQuickItem* m_launch = nullptr;
};

// The window of the walk, with what an action needs of it.
class Window {
public:
    Window() {
        if (!m_launcher.open())
            throw std::runtime_error("the window did not come up");
        m_launcher.settle();
        // An export to import again, made once.
        closeSetup();
        toPage(hn::LauncherPage::settings);
        m_launcher.panels.answer = m_launcher.at(QStringLiteral("Haulnet-Settings.json"));
        clickNamed("exportSettings");
    }

    hn::test::RealLauncherWindow& launcher() { return m_launcher; }
    hn::ContentViewModel& content() { return *m_launcher.app->window(); }

    // Milliseconds from `act` to the first frame swapped once `shows` holds.
    double reaction(const std::function<void()>& act, const std::function<bool()>& shows) {
        const double ms = frameReaction(m_launcher.window(), act, shows);
        m_launcher.advanceClock(1s);
        return ms;
    }

    // Each of these brings the window to where an action starts, untimed.
    void closeSetup() {
        toFront(m_launcher.window());
        content().setShowSetup(false);
        m_launcher.settle();
    }
    void openSetup(int step) {
        closeSetup();
        content().setShowSetup(true);
        m_launcher.settle();
        for (int i = 1; i < step; ++i)
            clickText("setup.next");
    }
    void toPage(hn::LauncherPage page) {
        toFront(m_launcher.window());
        content().setShowSetup(false);
        content().setPage(page);
        m_launcher.settle();
    }

    QQuickItem* named(const char* name) { return m_launcher.named(QString::fromLatin1(name)); }
    QQuickItem* control(const char* key) {
        return m_launcher.control(hn::L(QString::fromUtf8(key)));
    }
    void clickNamed(const char* name) { clickItem(named(name)); }
    void clickText(const char* key) { clickItem(control(key)); }
    void clickItem(QQuickItem* item) {
        if (!item)
            throw std::runtime_error("an item the bench clicks is not shown");
        m_launcher.click(item);
        m_launcher.advanceClock(1s);
    }
    // The click alone, without waiting for the window to settle.
    void press(QQuickItem* item) {
        if (!item)
            throw std::runtime_error("an item the bench clicks is not shown");
        const QPoint at = m_launcher.placeOf(item).center();
        QTest::mouseClick(&m_launcher.window(), Qt::LeftButton, {}, at);
    }
    QString counter() {
        QQuickItem* shown = named("setupCounter");
        return shown ? shown->property("text").toString() : QString();
    }

private:
    hn::test::RealLauncherWindow m_launcher;
};

// The longest time, in milliseconds, that the main thread stays away from its event loop
// while `work` runs until `done` holds.
double longestStall(const std::function<void()>& work, const std::function<bool()>& done) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    probe.start(0);
    work();
    QDeadlineTimer deadline(600s);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 now = clock.nsecsElapsed();
    return std::max(longest, now - last) / 1e6;
}

// A game log of `mebibytes` whose last line loads the game, so that a watchdog reads it all.
QString largeGameLog(const QString& folder, int mebibytes) {
    const QString path = folder + QStringLiteral("/game.log.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the game log");
    const QByteArray line = QByteArray(99, 'x') + '\n';
    const QByteArray block = line.repeated(1024 * 1024 / line.size());
    for (int i = 0; i < mebibytes; ++i)
        file.write(block);
    file.write("00:40 Map loaded\n");
    return path;
}

double watchdogStall(const QString& gameLog, const QString& clientLogs) {
    hn::FreezeWatchdog::Timing timing;
    timing.pollInterval = 20ms;
    timing.window = 3600s;
    hn::FreezeWatchdog watchdog(
        {gameLog, clientLogs, 0}, [] { return true; },
        [] { return QDateTime::currentDateTimeUtc().addSecs(-60); }, timing);
    bool loaded = false;
    QObject::connect(&watchdog, &hn::FreezeWatchdog::gameLoaded, [&] { loaded = true; });
    return longestStall([&] { watchdog.start(); }, [&] { return loaded || !watchdog.isActive(); });
}

// 50 MB of ordinary output, in the pieces a terminal hands over, each in its own turn of the
// event loop as the pseudo-terminal's reads come.
double consoleStall(hn::LauncherModel& model) {
    const QString line = QStringLiteral("[wine] fixme:ntdll:NtQuerySystemInformation info_class "
                                        "SYSTEM_PERFORMANCE_INFORMATION\n");
    const QString piece = line.repeated(16384 / line.size());
    const qsizetype pieces = 50'000'000 / piece.size();
    qsizetype sent = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (sent < pieces) {
            hn::LauncherModelTest::appendLog(model, piece);
            ++sent;
        }
    });
    const double stall = longestStall([&] { feed.start(0); }, [&] { return sent >= pieces; });
    model.clearLog();
    return stall;
}

struct Action {
    std::string name;
    std::function<void()> prepare;
    std::function<double()> measure;
};

void printFigures(const std::vector<Action>& actions,
                  const std::map<std::string, std::vector<double>>& figures, const char* anchor) {
    const std::vector<double>& base = figures.at(anchor);
    for (const Action& action : actions) {
        const std::vector<double>& mine = figures.at(action.name);
        std::vector<double> ratios;
        for (std::size_t i = 0; i < mine.size(); ++i)
            ratios.push_back(mine[i] / base[i]);
        std::printf("%-34s median %8.1f ms   ratio to the page switch %6.2f\n", action.name.c_str(),
                    hn::bench::median(mine), hn::bench::median(ratios));
    }
}

void BM_WindowReactions(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every frame drawn on the main thread, between its events, as the timing reads them.
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    hn::test::uiTestApp();
    // The main window last: it brings its own store of settings, which the others replace.
    UpdateWindow updates;
    LaunchWindow launch;
    Window window;
    hn::test::RealLauncherWindow& launcher = window.launcher();
    const QString logs = launcher.at(QStringLiteral("watchdog"));
    QDir().mkpath(logs + QStringLiteral("/logs"));
    const QString gameLog = largeGameLog(logs, 200);

    const std::vector<Action> actions = {
        {"page switch", [&] { window.toPage(hn::LauncherPage::games); },
         [&] {
             return window.reaction(
                 [&] { QTest::keyClick(&launcher.window(), Qt::Key_2, Qt::ControlModifier); },
                 [&] { return window.content().page() == hn::LauncherPage::settings; });
         }},
        {"picker open", [&] { window.toPage(hn::LauncherPage::settings); },
         [&] {
             QQuickItem* picker = window.named("gamePicker");
             const double ms = window.reaction([&] { window.press(picker); },
                                               [&] { return picker->property("opened").toBool(); });
             // Closed again: the next action, this one too, starts from a page without it.
             QTest::keyClick(&launcher.window(), Qt::Key_Escape);
             launcher.settle();
             return ms;
         }},
        {"picker close",
         [&] {
             window.toPage(hn::LauncherPage::settings);
             window.clickNamed("gamePicker");
         },
         [&] {
             QQuickItem* picker = window.named("gamePicker");
             return window.reaction([&] { QTest::keyClick(&launcher.window(), Qt::Key_Escape); },
                                    [&] { return !picker->property("opened").toBool(); });
         }},
        {"wizard Next", [&] { window.openSetup(1); },
         [&] {
             return window.reaction([&] { window.press(window.control("setup.next")); },
                                    [&] { return window.counter() == QStringLiteral("2 / 4"); });
         }},
        {"wizard Back", [&] { window.openSetup(2); },
         [&] {
             return window.reaction([&] { window.press(window.control("setup.back")); },
                                    [&] { return window.counter() == QStringLiteral("1 / 4"); });
         }},
        {"wizard close", [&] { window.openSetup(1); },
         [&] {
             return window.reaction([&] { window.press(window.control("setup.later")); },
                                    [&] { return window.named("setupWizard") == nullptr; });
         }},
        {"import Apply",
         [&] {
             window.toPage(hn::LauncherPage::settings);
             window.clickNamed("importSettings");
         },
         [&] {
             return window.reaction([&] { window.press(window.control("transfer.apply")); },
                                    [&] { return window.named("importConfirmation") == nullptr; });
         }},
        {"diagnostics sheet open",
         [&] {
             window.toPage(hn::LauncherPage::settings);
             window.content().setShowDiagnostics(false);
             launcher.settle();
         },
         [&] {
             const double ms =
                 window.reaction([&] { window.press(window.named("diagnosticsButton")); },
                                 [&] { return window.named("diagnosticsSave") != nullptr; });
             window.content().setShowDiagnostics(false);
             return ms;
         }},
        {"Check now, cold bottle", [&] { updates.prepare(); },
         [&] {
             const double ms = frameReaction(
                 updates.window(), [&] { clickCentre(updates.window(), updates.checkNow()); },
                 [&] { return updates.checking(); });
             updates.endCheck();
             return ms;
         }},
        // The window keeps answering while the check waits on the bottle.
        {"page switch, probe held",
         [&] {
             updates.prepare();
             updates.startCheck();
         },
         [&] {
             const double ms = frameReaction(
                 updates.window(),
                 [&] { QTest::keyClick(&updates.window(), Qt::Key_2, Qt::ControlModifier); },
                 [&] { return updates.content().page() == hn::LauncherPage::settings; });
             updates.endCheck();
             return ms;
         }},
        // The click's own answer: the launch under way, its version being checked.
        {"launch, first frame", [&] { launch.prepare(); },
         [&] { return launch.launchReaction([&] { return launch.model().isRunning(); }); }},
        // The launch's first console line is its banner, which the road writes once the game's
        // version has been checked off the main thread, against the web service.
        {"launch, first console line", [&] { launch.prepare(); },
         [&] { return launch.launchReaction([&] { return !launch.consoleShown().isEmpty(); }); }},
        {"stall: watchdog, 200 MiB log", [&] { window.toPage(hn::LauncherPage::games); },
         [&] { return watchdogStall(gameLog, logs + QStringLiteral("/logs")); }},
        // On the games page, where a launch starts: the console page's own text layout of 50 MB
        // takes minutes, and is the view's cost, not the console's.
        {"stall: console, 50 MB", [&] { window.toPage(hn::LauncherPage::games); },
         [&] { return consoleStall(*launcher.model); }},
    };

    // Some actions alone (their names, split by "|"), round after round, to look at what they
    // spend and at what one leaves behind for the next.
    const QStringList only =
        qEnvironmentVariable("HN_REACTION_ONLY").split(QLatin1Char('|'), Qt::SkipEmptyParts);
    std::vector<Action> chosen;
    for (const Action& action : actions)
        if (only.isEmpty() || only.contains(QString::fromStdString(action.name)) ||
            action.name == "page switch")
            chosen.push_back(action);
    const int rounds = only.isEmpty() ? static_cast<int>(state.range(0)) : 40;
    std::map<std::string, std::vector<double>> figures;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            std::printf("round %d:", round + 1);
            for (std::size_t i = 0; i < chosen.size(); ++i) {
                const Action& action =
                    chosen[(i + static_cast<std::size_t>(round)) % chosen.size()];
                action.prepare();
                const double ms = action.measure();
                figures[action.name].push_back(ms);
                std::printf("  %s %.1f", action.name.c_str(), ms);
                std::fflush(stdout);
            }
            std::printf("\n");
        }
    }
    printFigures(chosen, figures, "page switch");
}

} // namespace

BENCHMARK(BM_WindowReactions)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);
