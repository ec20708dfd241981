// Process start to first frame of the main window, offscreen, from the built bundle (its
// texts, its information dictionary and its pictures), against two windows of the same
// size: one generated from the main window's first page with the same texts in the same
// fonts at the same places, and the bare window. Peak memory of each. The clock starts
// when the parent is about to create the process, so loading the program and its
// libraries counts, and stops at the first frame the child swaps (the clocks are the same
// monotonic one). Each variant runs in a fresh process, so none profits from another's
// warm caches; the variants take turns for several rounds and the medians are compared:
//   hn_ui_startup_bench [rounds]         every variant, 9 rounds by default
//   hn_ui_startup_bench bare|shell       one variant (what the parent runs)
//   hn_ui_startup_bench text <file.qml>  the generated window
//   hn_ui_startup_bench page <file.qml>  writes the generated window from the main window
// The goal is a main window within 1.4 times the same-text window.

#include "engine/l10n/L10n.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/Bundle.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/NotificationCenter.h"
#include "ui/app/UiRuntime.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace {

// Milliseconds since the monotonic clock's own starting point, with the fraction kept: 12 s and
// 345600000 ns give 12345.6. One value means nothing alone; only differences between two readings
// do, and these may come from two processes on the same machine.
double monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The high-water mark of resident memory for the whole process so far, so it never falls again.
// Linux gives ru_maxrss in KiB, which the division by 1024 in main relies on.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// applicationDirPath needs a live application object, so callers create one first: runVariant its
// QApplication, main a short-lived probe.
hn::Bundle builtBundle() {
    return hn::Bundle(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/../HaulnetMacLauncher.app"));
}

QString qmlString(QString text) {
    // Backslashes go first, because the next two replacements add backslashes of their own. With
    // quotes first, a"b would become a\"b and then a\\"b, where the quote ends the QML literal
    // early.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Every text the window shows, as a Text of its own at the same place in the same font.
void collectTexts(QQuickItem* item, QString& out) {
    // Returning here drops the whole subtree. Opacity multiplies down the tree, so the children of
    // a fully transparent item are not seen either.
    if (!item->isVisible() || item->opacity() == 0)
        return;
    // The class is matched by name and read through its properties, which avoids Qt's private
    // headers.
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty()) {
            const QFont font = item->property("font").value<QFont>();
            // Scene coordinates flatten the nesting: a text at 10 inside an unscaled item at 100
            // is written as x 110, directly under the generated Window.
            const QPointF at = item->mapToScene(QPointF(0, 0));
            // HexArgb keeps the alpha in the order QML reads it, so half-transparent white is
            // written as #80ffffff rather than as opaque white.
            out += QStringLiteral("    Text { x: %1; y: %2; text: %3; color: \"%4\"\n"
                                  "        font.family: %5; font.pixelSize: %6; "
                                  "font.weight: %7; font.letterSpacing: %8 }\n")
                       .arg(at.x())
                       .arg(at.y())
                       .arg(qmlString(text))
                       .arg(item->property("color").value<QColor>().name(QColor::HexArgb))
                       .arg(qmlString(font.family()))
                       .arg(font.pixelSize())
                       .arg(font.weight())
                       .arg(font.letterSpacing());
        }
    }
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

bool writePage(QQuickWindow* window, const QString& path) {
    QString qml = QStringLiteral("import QtQuick\nWindow {\n    width: %1; height: %2; visible: "
                                 "true; color: \"%3\"\n")
                      .arg(window->width())
                      .arg(window->height())
                      .arg(window->color().name());
    // The content item is the root of the scene, so the positions collected from here are relative
    // to the window's own corner.
    collectTexts(window->contentItem(), qml);
    qml += QStringLiteral("}\n");
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(qml.toUtf8()) > 0;
}

// The child's side of the benchmark. It opens one window, lets the first swapped frame trigger
// report, and returns the exit code that measure or main checks. A window that cannot be opened
// returns 1 before the event loop starts.
int runVariant(const QString& variant, const QString& page, int argc, char* argv[]) {
    QApplication app(argc, argv);
    const hn::Bundle bundle = builtBundle();
    hn::L10n::setDefaultBundle(bundle);

    // These locals are declared before launcher and plain. Destruction runs in reverse order, so
    // the launcher or the engine goes first, while these objects and the application still exist.
    hn::ScriptedShellModel model;
    // A returning user's start: the setup and the microphone introduction are behind them,
    // so the first frame is the games page and no sheet.
    hn::MemoryUserDefaults defaults({{QStringLiteral("setupCompletedVersion"), 1},
                                     {QStringLiteral("microphoneOnboardingShown"), true}});
    hn::FakeAppShell shell;
    hn::NotificationCenter center;
    hn::ScriptedGamesModel games;
    hn::FakeMicrophoneAccess microphone(hn::MicrophoneAuthorization::authorized);
    hn::FakeWorkspace workspace;
    hn::SessionActivity activity(defaults, {});
    hn::FakePanels panels;
    std::unique_ptr<hn::LauncherApp> launcher;
    std::unique_ptr<QQmlApplicationEngine> plain;
    int status = 0;
    auto report = [&](QQuickWindow* window) {
        // The bare and generated windows declare no sheetShown property; the lookup then gives an
        // invalid QVariant, which reads as false, and they pass.
        if (window->property("sheetShown").toBool()) {
            std::fprintf(stderr, "The main window opened with a sheet in front; the benchmark "
                                 "measures a returning user's start: give its user defaults "
                                 "what that sheet asks for.\n");
            status = 1;
        } else if (variant == QLatin1String("page")) {
            // The page is written only after a frame was swapped, when the items have been laid
            // out and their positions are final for that frame.
            status = writePage(window, page) ? 0 : 1;
        } else {
            // One line of name, clock reading and KiB, such as "shell 5000412.500 98304". The
            // parent's sscanf in measure expects exactly this order.
            std::printf("%s %.3f %ld\n", qPrintable(variant), monotonicMilliseconds(),
                        peakKilobytes());
            std::fflush(stdout);
        }
        QCoreApplication::exit(status);
    };
    auto watch = [&](QQuickWindow* window) {
        // The signal can come from the render thread; app as the context brings report to the main
        // thread. Single shot matters because later frames would report again. The copy capture
        // keeps the window pointer valid after watch has returned.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app, [=] { report(window); },
            Qt::SingleShotConnection);
    };
    if (variant == QLatin1String("shell") || variant == QLatin1String("page")) {
        launcher = std::make_unique<hn::LauncherApp>(hn::LauncherApp::Services{
            .model = model,
            .shell = shell,
            .defaults = defaults,
            .microphone = hn::GamesViews::statusReader(microphone),
            .center = center,
            .games = games,
            .microphoneAccess = microphone,
            .workspace = workspace,
            .activity = activity,
            .panels = panels,
            .settings = hn::ScriptedSettingsModel::factory(),
            .diagnosticsInputs = {},
            .bundle = bundle,
        });
        // Connected before showMainWindow, so that a window created during that call is not
        // missed.
        QObject::connect(launcher.get(), &hn::LauncherApp::windowCreated, &app, watch);
        if (!launcher->showMainWindow())
            return 1;
    } else {
        plain = std::make_unique<QQmlApplicationEngine>();
        // Loading a local file or inline data can finish inside the load call, so the connection
        // has to exist before it. A failed load passes a null root, which the cast filters out.
        QObject::connect(plain.get(), &QQmlApplicationEngine::objectCreated, &app,
                         [&](QObject* root) {
                             if (auto* window = qobject_cast<QQuickWindow*>(root))
                                 watch(window);
                         });
        if (variant == QLatin1String("text")) {
            // The generated page names its fonts by family, so they are loaded before it. The bare
            // window has no text and skips this cost.
            hn::UiRuntime::loadFonts();
            plain->load(QUrl::fromLocalFile(page));
        } else {
            // Every name other than shell, page and text ends up here and is printed back as it
            // was given.
            plain->loadData("import QtQuick\nWindow { width: 1120; height: 820; visible: true }");
        }
        // Without a root object no frame would ever be swapped, and the event loop would run until
        // the parent's timeout.
        if (plain->rootObjects().isEmpty())
            return 1;
    }
    return app.exec();
}

struct Measurement {
    // Elapsed time from the parent's start reading to the child's frame, not a clock reading.
    double milliseconds = 0;
    long kilobytes = 0;
};

// One variant in a process of its own, timed from just before the process is made.
std::optional<Measurement> measure(const char* program, const QStringList& arguments) {
    QProcess child;
    const double start = monotonicMilliseconds();
    child.start(QString::fromLocal8Bit(program), arguments);
    // Also false when the program could not be started. After a timeout, the QProcess destructor
    // kills the child that is still running.
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "The %s variant failed: %s\n", qPrintable(arguments.join(' ')),
                     child.readAllStandardError().constData());
        return std::nullopt;
    }
    // The 15 in the scan format leaves room for the terminating null. The name is read only to get
    // past it.
    char name[16] = {};
    double frame = 0;
    Measurement result;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%15s %lf %ld", name, &frame,
                    &result.kilobytes) != 3) {
        std::fprintf(stderr, "The %s variant printed no first frame.\n",
                     qPrintable(arguments.join(' ')));
        return std::nullopt;
    }
    // A start of 5000000.0 and a frame at 5000412.5 give 412.5 ms.
    result.milliseconds = frame - start;
    return result;
}

// Takes a copy because nth_element reorders its input. The list must not be empty, which main
// ensures by requiring at least one round. An even count gives the upper middle: 3, 1, 4, 2 yields
// 3.
template <typename T> T middleOf(std::vector<T> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Time and memory are ranked separately, so the two results may come from different rounds.
Measurement median(const std::vector<Measurement>& runs) {
    std::vector<double> times;
    std::vector<long> sizes;
    for (const Measurement& run : runs) {
        times.push_back(run.milliseconds);
        sizes.push_back(run.kilobytes);
    }
    return {middleOf(times), middleOf(sizes)};
}

// The first field is the one-minute average. It stays 0 where the file cannot be read, as on
// systems without /proc.
double loadAverage() {
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

} // namespace

int main(int argc, char* argv[]) {
    // Set before any application object exists, since Qt reads it when one is constructed. The
    // child processes inherit it, and a value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool isCount = false;
    // A number selects the parent's role, anything else is taken as a variant name. "0" does
    // parse, so it reaches the range check below instead of running as a variant.
    const int rounds = first.isEmpty() ? 9 : first.toInt(&isCount);
    if (!first.isEmpty() && !isCount)
        return runVariant(first, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString(), argc,
                          argv);
    if (rounds < 1) {
        std::fprintf(stderr, "The number of rounds must be at least 1.\n");
        return 2;
    }
    {
        QCoreApplication probe(argc, argv);
        if (!QFileInfo::exists(builtBundle().infoPlistPath())) {
            std::fprintf(stderr, "No bundle at %s: build the program first.\n",
                         qPrintable(builtBundle().bundlePath()));
            return 1;
        }
    }

    // Removed with its contents when main returns, so it has to outlive all rounds: every text run
    // loads the page from it.
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("SameText.qml"));
    QProcess generator;
    generator.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("page"), page});
    if (!generator.waitForFinished(60000) || generator.exitCode() != 0 ||
        !QFileInfo::exists(page)) {
        std::fprintf(stderr, "Could not generate the same-text window.\n");
        return 1;
    }

    // The order is fixed by the indexes used below: 0 is bare, 1 is text, 2 is shell.
    const QStringList variants[3] = {
        {QStringLiteral("bare")}, {QStringLiteral("text"), page}, {QStringLiteral("shell")}};
    std::vector<Measurement> runs[3];
    std::vector<double> ratios;
    const double loadBefore = loadAverage();
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 3; ++i) {
            const auto run = measure(argv[0], variants[i]);
            if (!run)
                return 1;
            runs[i].push_back(*run);
        }
        // Both values are from the round just finished, so a slow spell on the machine weighs on
        // both sides of the ratio.
        ratios.push_back(runs[2].back().milliseconds / runs[1].back().milliseconds);
    }
    Measurement result[3];
    for (int i = 0; i < 3; ++i)
        result[i] = median(runs[i]);
    // The median of the per-round ratios, not the ratio of the medians. Main times 300, 600, 500
    // against text times 200, 500, 250 give 1.5, 1.2 and 2.0, so 1.5, while the medians 500 and
    // 250 would give 2.0.
    const double ratio = middleOf(ratios);
    std::printf("first frame from process start (median of %d, load %.1f to %.1f): bare window "
                "%.1f ms, same-text window %.1f ms, main window %.1f ms\n",
                rounds, loadBefore, loadAverage(), result[0].milliseconds, result[1].milliseconds,
                result[2].milliseconds);
    constexpr double goal = 1.4;
    // The goal is checked on the unrounded ratio, so 1.403 prints as 1.40 and NOT MET. The
    // bare-window figure is a plain ratio of medians. Missing the goal does not change the exit
    // code.
    std::printf("main window / same-text window: median ratio %.2f (goal: at most %.1f: %s); "
                "main window / bare window %.2f\n",
                ratio, goal, ratio <= goal ? "met" : "NOT MET",
                result[2].milliseconds / result[0].milliseconds);
    std::printf("peak memory: bare window %.1f MiB, same-text window %.1f MiB, main window "
                "%.1f MiB\n",
                result[0].kilobytes / 1024.0, result[1].kilobytes / 1024.0,
                result[2].kilobytes / 1024.0);
    return 0;
}
