// Start to first frame of the main window, offscreen, against a minimal Qt
// Quick window of the same size, with the peak memory of each. Each variant
// runs in a fresh process, so neither profits from the other's warm caches:
//   hn_ui_startup_bench            both variants, one after the other
//   hn_ui_startup_bench minimal|shell   one variant (what the parent runs)

#include "platform/core/FakeMicrophoneAccess.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/gui/FakeAppShell.h"
#include "platform/gui/FakeWorkspace.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/viewmodels/LauncherApp.h"
#include "ui/viewmodels/NotificationCenter.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>
#include <memory>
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
            microphone, workspace});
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
        minimal->loadData("import QtQuick\nWindow { width: 1120; height: 820; visible: true }");
    }
    return app.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1)
        return runVariant(QString::fromLocal8Bit(argv[1]), argc, argv);

    double times[2] = {};
    long memory[2] = {};
    const char* variants[2] = {"minimal", "shell"};
    for (int i = 0; i < 2; ++i) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), {QString::fromLatin1(variants[i])});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            std::fprintf(stderr, "The %s variant failed: %s\n", variants[i],
                         child.readAllStandardError().constData());
            return 1;
        }
        char name[16] = {};
        std::sscanf(child.readAllStandardOutput().constData(), "%15s %lf %ld", name, &times[i],
                    &memory[i]);
    }
    std::printf("first frame: minimal %.1f ms, main window %.1f ms (%.2fx)\n", times[0], times[1],
                times[1] / times[0]);
    std::printf("peak memory: minimal %.1f MiB, main window %.1f MiB\n", memory[0] / 1024.0,
                memory[1] / 1024.0);
    return 0;
}
