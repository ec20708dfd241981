// Preparing the diagnostics report with a 200 MB game log, a 50 MB console
// and a folder of client logs. While it runs, a zero-interval timer on the
// main thread records the longest time the event loop did not come round
// (`max_gap_ms`): the sheet must stay responsive, under 16 ms. The anchor,
// run alternately in the same benchmark, is `tail -c 131072` of both log
// files plus the same redaction of the three tails, run alone.

#include "SampleLog.h"
#include "engine/privacy/DiagnosticPrivacy.h"
#include "services/diagnostics/DiagnosticsModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString home = QStringLiteral("/home/alice");

using hn::bench::sampleLog;

struct Machine {
    std::filesystem::path folder;
    hn::DiagnosticsInputs inputs;

    Machine() {
        char pattern[] = "/tmp/hn-prepare-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        const std::string block = sampleLog(8 << 20);
        {
            std::ofstream game(folder / "game.log.txt");
            for (int i = 0; i < 25; ++i) // 200 MB
                game << block;
        }
        std::filesystem::create_directory(folder / "logs");
        for (int i = 0; i < 40; ++i)
            std::ofstream(folder / "logs" / ("client_" + std::to_string(1000 + i) + ".txt"))
                << sampleLog(1 << 20);
        inputs.version = QStringLiteral("1.4.4");
        inputs.build = QStringLiteral("27");
        inputs.game = QStringLiteral("Euro Truck Simulator 2");
        inputs.console = QString::fromStdString(sampleLog(50 << 20));
        inputs.gameLog = QString::fromStdString((folder / "game.log.txt").string());
        inputs.clientLogFolder = QString::fromStdString((folder / "logs").string());
        inputs.home = home;
    }
    ~Machine() { std::filesystem::remove_all(folder); }
};

QString tailCommand(const QString& path) {
    const std::string command = "tail -c 131072 '" + path.toStdString() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[65536];
    for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe)
        ::pclose(pipe);
    return QString::fromStdString(out);
}

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the main thread's event loop until `done`, with a zero-interval timer
// that notes the longest time between two of its turns.
template <typename Done> double longestLoopGap(Done&& done) {
    QElapsedTimer sinceTurn;
    double gap = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        gap = std::max(gap, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
    });
    turn.start();
    sinceTurn.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::max(gap, sinceTurn.nsecsElapsed() / 1e6);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_PrepareAgainstTailAndRedaction(benchmark::State& state) {
    application();
    const Machine machine;
    const QString newestClient =
        machine.inputs.clientLogFolder + QStringLiteral("/client_1039.txt");
    hn::DiagnosticsModel model;
    std::vector<double> gaps;
    std::vector<double> idleGaps;
    Clock::duration prepare{};
    Clock::duration anchor{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        model.prepare(machine.inputs);
        gaps.push_back(longestLoopGap([&] { return !model.busy(); }));
        const auto t1 = Clock::now();
        // The same loop with nothing prepared, as long again: what the machine
        // itself costs the loop.
        idleGaps.push_back(longestLoopGap([&] { return Clock::now() - t1 >= t1 - t0; }));
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(
            hn::DiagnosticPrivacy::redact(machine.inputs.console.right(131072), home));
        benchmark::DoNotOptimize(
            hn::DiagnosticPrivacy::redact(tailCommand(machine.inputs.gameLog), home));
        benchmark::DoNotOptimize(hn::DiagnosticPrivacy::redact(tailCommand(newestClient), home));
        const auto t3 = Clock::now();
        prepare += t1 - t0;
        anchor += t3 - t2;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    state.counters["prepare_ms"] = ms(prepare) / n;
    state.counters["tail_redact_ms"] = ms(anchor) / n;
    state.counters["prepare_per_anchor"] = ms(prepare) / ms(anchor);
    state.counters["max_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["median_gap_ms"] = median(gaps);
    state.counters["idle_max_gap_ms"] = *std::max_element(idleGaps.begin(), idleGaps.end());
    state.counters["report_chars"] = static_cast<double>(model.preview().size());
}
BENCHMARK(BM_PrepareAgainstTailAndRedaction)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace
