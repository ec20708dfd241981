// The server list's model applying a new list of 2000 servers while the
// servers page shows it, in the real window offscreen: the longest time the
// main thread goes without returning to its event loop, from the refresh's
// start until the page has drawn the new list. The request goes to a local
// HTTPS server; the answer is parsed on the main thread, as in the program.
// The anchor is the same road with a list of 20 servers: what the page costs
// beyond any refresh. The two take turns every iteration. The parse of the
// large answer alone is given beside them.

#include "engine/session/SessionActivity.h"
#include "kit/HttpsServer.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "services/servers/ServerListModel.h"
#include "services/servers/ServerResponse.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/LauncherServerList.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// A list of `count` servers of the European game, its ids starting at
// `firstId`, as the service describes them (with members the launcher ignores).
std::string serverList(int count, int firstId) {
    std::string body = "{\"error\":false,\"response\":[";
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        if (i > 0)
            body += ',';
        body += "{\"id\":" + std::to_string(id) +
                ",\"game\":\"ETS2\",\"ip\":\"203.0.113.7\",\"port\":42000,\"name\":\"Simulation " +
                std::to_string(id) +
                " [Europe]\",\"shortname\":\"SIM\",\"online\":" + (id % 5 ? "true" : "false") +
                ",\"players\":" + std::to_string(id * 37 % 4000) +
                ",\"queue\":" + std::to_string(id % 11) +
                ",\"maxplayers\":4200,\"displayorder\":" + std::to_string(i) +
                ",\"speedlimiter\":1,\"collisions\":true}";
    }
    return body + "]}";
}

QApplication& application() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ServerPageBench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The window on its servers page over the real server-list model, whose
// clock the bench moves past the minute between requests.
class ServersWindow {
public:
    ServersWindow()
        : m_list(m_defaults,
                 hn::ServerListModel::Options{
                     QStringLiteral("127.0.0.1:%1").arg(m_server.port()),
                     hn::ServerListModel::requestLimits(),
                     {[this] { return m_now; }, [] { return QDateTime::currentDateTime(); }}}),
          m_adapter(m_list) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(
            QSslCertificate::fromData(QByteArray::fromStdString(m_server.caCertificatePem())));
        m_list.setSslConfiguration(ssl);
        m_shell.state.ready = true;
        m_app = std::make_unique<hn::LauncherApp>(hn::LauncherApp::Services{
            .model = m_shell,
            .shell = m_appShell,
            .defaults = m_defaults,
            .microphone = hn::GamesViews::statusReader(m_microphone),
            .center = m_center,
            .games = m_games,
            .microphoneAccess = m_microphone,
            .workspace = m_workspace,
            .activity = m_activity,
            .panels = m_panels,
            .settings = hn::ScriptedSettingsModel::factory(),
            .diagnosticsInputs = {},
            .servers = &m_adapter,
        });
    }

    bool open() {
        if (!m_app->showMainWindow())
            return false;
        m_window = qobject_cast<QQuickWindow*>(m_app->engine()->rootObjects().constFirst());
        if (!m_window)
            return false;
        m_app->window()->setPage(hn::LauncherPage::servers);
        spin(std::chrono::milliseconds(300));
        return true;
    }

    // Serves `body`, refreshes and waits until the page has drawn the answer;
    // the main thread's longest time away from its event loop meanwhile, in
    // milliseconds, or a negative number when the list did not arrive.
    double longestBlock(const std::string& body) {
        hn::testkit::Response answer;
        answer.body = body;
        m_server.serve(hn::ServerListModel::serversPath.toStdString(), answer);
        m_now += std::chrono::seconds(61);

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
        bool arrived = false;
        bool drawn = false;
        const auto arrival = QObject::connect(&m_list, &hn::ServerListModel::serversChanged,
                                              [&] { arrived = true; });
        const auto frame = QObject::connect(m_window, &QQuickWindow::frameSwapped, [&] {
            if (arrived)
                drawn = true;
        });
        clock.start();
        probe.start(0);
        const qint64 beforeRefresh = clock.nsecsElapsed();
        m_list.refresh();
        longest = std::max(longest, clock.nsecsElapsed() - beforeRefresh);
        last = clock.nsecsElapsed();
        QDeadlineTimer deadline(std::chrono::seconds(10));
        while (!drawn && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        probe.stop();
        QObject::disconnect(arrival);
        QObject::disconnect(frame);
        return drawn ? double(longest) / 1e6 : -1.0;
    }

private:
    static void spin(std::chrono::milliseconds span) {
        QDeadlineTimer deadline(span);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    hn::testkit::HttpsServer m_server;
    std::chrono::steady_clock::time_point m_now{std::chrono::hours(1000)};
    hn::MemoryUserDefaults m_defaults{{{QStringLiteral("setupCompletedVersion"), 1},
                                       {QStringLiteral("microphoneOnboardingShown"), true}}};
    hn::ServerListModel m_list;
    hn::LauncherServerList m_adapter;
    hn::ScriptedShellModel m_shell;
    hn::ScriptedGamesModel m_games;
    hn::FakeAppShell m_appShell;
    hn::NotificationCenter m_center;
    hn::FakeMicrophoneAccess m_microphone{hn::MicrophoneAuthorization::authorized};
    hn::FakeWorkspace m_workspace;
    hn::SessionActivity m_activity{m_defaults, {}};
    hn::FakePanels m_panels;
    std::unique_ptr<hn::LauncherApp> m_app;
    QQuickWindow* m_window = nullptr;
};

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_ApplyTwoThousandServersAgainstTwenty(benchmark::State& state) {
    application();
    ServersWindow window;
    if (!window.open()) {
        state.SkipWithError("the window did not load");
        return;
    }
    // Each round brings other servers than the last, so the page makes its
    // cards anew every time, the costlier case.
    int round = 0;
    std::vector<double> large;
    std::vector<double> small;
    double worstLarge = 0;
    for (auto _ : state) {
        const int firstId = 1 + (round % 2) * 100000;
        const std::string many = serverList(2000, firstId);
        const std::string few = serverList(20, firstId);
        double manyBlock = 0;
        double fewBlock = 0;
        if (round % 2) {
            manyBlock = window.longestBlock(many);
            fewBlock = window.longestBlock(few);
        } else {
            fewBlock = window.longestBlock(few);
            manyBlock = window.longestBlock(many);
        }
        if (manyBlock < 0 || fewBlock < 0) {
            state.SkipWithError("the list did not reach the page");
            return;
        }
        large.push_back(manyBlock);
        small.push_back(fewBlock);
        worstLarge = std::max(worstLarge, manyBlock);
        ++round;
    }
    // Of the block, what parsing the answer alone takes on this machine now.
    const QByteArray body = QByteArray::fromStdString(serverList(2000, 1));
    std::vector<double> parse;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(hn::ServerResponse::parse(body));
        parse.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["parse2000_ms"] = median(parse);
    state.counters["servers2000_longest_block_ms"] = median(large);
    state.counters["servers2000_worst_ms"] = worstLarge;
    state.counters["servers20_longest_block_ms"] = median(small);
    state.counters["ratio"] = median(large) / median(small);
}
BENCHMARK(BM_ApplyTwoThousandServersAgainstTwenty)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

} // namespace
