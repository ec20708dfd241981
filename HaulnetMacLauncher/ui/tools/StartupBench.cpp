// Start to first frame of the main window, offscreen, against a minimal Qt
// Quick window of the same size, with the peak memory of each. A third window,
// the minimal one with a single line of text, shows what the text stack alone
// costs (font configuration, a font engine, shaping). Each variant runs in a
// fresh process, so none profits from another's warm caches; the variants take
// turns for several rounds and the medians are compared:
//   hn_ui_startup_bench [rounds]          every variant, 7 rounds by default
//   hn_ui_startup_bench minimal|text|shell   one variant (what the parent runs)

#include "engine/session/SessionActivity.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>
#include <sys/resource.h>

namespace {

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int runVariant(const QString& variant, int argc, char* argv[]) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);

    hn::ScriptedShellModel model;
    hn::MemoryUserDefaults defaults({{QStringLiteral("setupCompletedVersion"), 1}});
    hn::FakeAppShell shell;
    hn::NotificationCenter center;
    hn::ScriptedGamesModel games;
    hn::FakeMicrophoneAccess microphone(hn::MicrophoneAuthorization::authorized);
    hn::FakeWorkspace workspace;
    hn::SessionActivity activity(defaults, {});
    hn::FakePanels panels;
    std::unique_ptr<hn::LauncherApp> launcher;
    std::unique_ptr<QQmlApplicationEngine> minimal;
    auto report = [&] {
        std::printf("%s %.1f %ld\n", qPrintable(variant), clock.nsecsElapsed() / 1e6,
                    peakKilobytes());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    auto watch = [&](QQuickWindow* window) {
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, report,
                         Qt::SingleShotConnection);
    };
    if (variant == QLatin1String("shell")) {
        launcher = std::make_unique<hn::LauncherApp>(hn::LauncherApp::Services{
            model, shell, defaults, hn::GamesViews::statusReader(microphone), center, games,
            microphone, workspace, activity, panels, {}});
        QObject::connect(launcher.get(), &hn::LauncherApp::windowCreated, &app, watch);
        if (!launcher->showMainWindow())
            return 1;
    } else {
        minimal = std::make_unique<QQmlApplicationEngine>();
        QObject::connect(minimal.get(), &QQmlApplicationEngine::objectCreated, &app,
                         [&](QObject* root) {
                             if (auto* window = qobject_cast<QQuickWindow*>(root))
                                 watch(window);
                         });
        minimal->loadData(variant == QLatin1String("text")
                              ? "import QtQuick\nWindow { width: 1120; height: 820; visible: true\n"
                                "  Text { text: \"Haulnet\" } }"
                              : "import QtQuick\nWindow { width: 1120; height: 820; visible: true }");
    }
    return app.exec();
}


struct Measurement {
    double milliseconds = 0;
    long kilobytes = 0;
};

// One variant in a process of its own.
std::optional<Measurement> measure(const char* program, const char* variant) {
    QProcess child;
    child.start(QString::fromLocal8Bit(program), {QString::fromLatin1(variant)});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "The %s variant failed: %s\n", variant,
                     child.readAllStandardError().constData());
        return std::nullopt;
    }
    char name[16] = {};
    Measurement result;
    std::sscanf(child.readAllStandardOutput().constData(), "%15s %lf %ld", name,
                &result.milliseconds, &result.kilobytes);
    return result;
}

template <typename T> T middleOf(std::vector<T> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

Measurement median(const std::vector<Measurement>& runs) {
    std::vector<double> times;
    std::vector<long> sizes;
    for (const Measurement& run : runs) {
        times.push_back(run.milliseconds);
        sizes.push_back(run.kilobytes);
    }
    return {middleOf(times), middleOf(sizes)};
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool isCount = false;
    const int rounds = first.isEmpty() ? 7 : first.toInt(&isCount);
    if (!first.isEmpty() && !isCount)
        return runVariant(first, argc, argv);
    if (rounds < 1) {
        std::fprintf(stderr, "The number of rounds must be at least 1.\n");
        return 2;
    }

    const char* variants[3] = {"minimal", "text", "shell"};
    std::vector<Measurement> runs[3];
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 3; ++i) {
            const auto run = measure(argv[0], variants[i]);
            if (!run)
                return 1;
            runs[i].push_back(*run);
        }
    }
    Measurement result[3];
    for (int i = 0; i < 3; ++i)
        result[i] = median(runs[i]);
    std::printf("first frame (median of %d): minimal %.1f ms, with one text %.1f ms, "
                "main window %.1f ms (%.2fx minimal)\n",
                rounds, result[0].milliseconds, result[1].milliseconds, result[2].milliseconds,
                result[2].milliseconds / result[0].milliseconds);
    std::printf("peak memory: minimal %.1f MiB, with one text %.1f MiB, main window %.1f MiB\n",
                result[0].kilobytes / 1024.0, result[1].kilobytes / 1024.0,
                result[2].kilobytes / 1024.0);
    return 0;
}
