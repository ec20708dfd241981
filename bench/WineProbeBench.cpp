// The process probe against Debian's real Wine, in a real bottle with the stand-in Steam running,
// against running `wine C:\windows\system32\winedbg.exe --command "info process"` alone with
// the same environment, interleaved in one run: with the bottle warm (its Wine server and
// services up) and cold (the bottle stopped before each run, so Wine starts its server first).
// The probe adds a private folder, a file and the parse to Wine's own work; the goal is a median
// ratio close to 1.
// Needs the real-Wine tests' prefix: run `ctest --preset ci -R hn_wine_bottle_template` first.
#include "Interleaved.h"
#include "engine/probe/WineProcessProbe.h"
#include "kit/TemporaryHome.h"
#include "wine/support/RealWineBottle.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using hn::bench::median;
using hn::bench::seconds;

QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

struct Series {
    std::vector<double> probe, alone, ratios;
};

// `before` runs ahead of each timed run and is not timed.
Series measure(const char* name, int rounds, const std::function<void()>& before,
               const std::function<void()>& probe, const std::function<void()>& alone) {
    Series series;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so a drifting machine favours neither.
        double a = 0, b = 0;
        if (round % 2 == 0) {
            before();
            a = seconds(probe);
            before();
            b = seconds(alone);
        } else {
            before();
            b = seconds(alone);
            before();
            a = seconds(probe);
        }
        series.probe.push_back(a);
        series.alone.push_back(b);
        series.ratios.push_back(a / b);
        std::printf("%s round %d: probe %.3f s, winedbg alone %.3f s, ratio %.2f\n", name,
                    round + 1, a, b, a / b);
    }
    std::printf("%s median: probe %.3f s, winedbg alone %.3f s, median ratio %.2f\n", name,
                median(series.probe), median(series.alone), median(series.ratios));
    return series;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (const auto missing = hn::test::RealWine::unavailable()) {
        std::fprintf(stderr, "%s\n", qPrintable(*missing));
        return 1;
    }
    hn::testkit::TemporaryHome home;
    hn::test::RealWineBottle bottle(q(home.home() / ".cxoffice" / "Steam"), q(home.home()),
                                    q(home.documents()), q(home.temp()));
    QProcessEnvironment env = bottle.environment();
    env.remove(QStringLiteral("WINEMSYNC"));
    env.remove(QStringLiteral("CX_GRAPHICS_BACKEND"));
    // What the probe sets for its own run, so both runs ask Wine the same.
    QProcessEnvironment aloneEnv = env;
    aloneEnv.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("winex11.drv="));

    const auto read = [&] {
        return hn::WineProcessProbe::read(hn::test::RealWine::wine(), env, q(home.temp()), 120);
    };
    const auto probe = [&] { read(); };
    const auto alone = [&] {
        QProcess process;
        process.setProcessEnvironment(aloneEnv);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(hn::test::RealWine::wine(),
                      {QStringLiteral("C:\\windows\\system32\\winedbg.exe"),
                       QStringLiteral("--command"), QStringLiteral("info process")});
        process.waitForFinished(120000);
    };

    // Warm: Steam keeps the bottle's server and services up between the runs.
    bottle.start(bottle.steamExecutable());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!read().steamIsRunning() && std::chrono::steady_clock::now() < deadline) {
    }
    alone();
    measure(
        "warm", 9, [] {}, probe, alone);

    // Cold: nothing of the bottle runs when each run starts.
    measure(
        "cold", 7, [&] { bottle.stop(); }, probe, alone);
    bottle.stop();
    return 0;
}
