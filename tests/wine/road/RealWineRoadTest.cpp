// The main road against Debian's real Wine: LauncherModel::launchHaulnet checks the stand-in
// game's real version resource against the local service, probes the real bottle through the
// real winedbg, renders the launch script and runs it under zsh in a real pseudo-terminal; the
// script stops the bottle with the real wineserver and runs the real haulnet-cli (test build,
// every host on 127.0.0.1), which fetches the mod, starts the stand-in Steam when none runs and
// starts the stand-in injector under Wine, which starts the stand-in game with its command line.
#include "e2e/support/WholeProgramTest.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "engine/model/LauncherModel.h"
#include "engine/probe/WineProcessProbe.h"
#include "engine/profile/WindowPreferences.h"
#include "engine/session/SessionActivity.h"
#include "kit/BuildPaths.h"
#include "wine/support/RealWineTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace hn {
namespace {

using test::q;

namespace fs = std::filesystem;

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const test::WholeProgramTest::ModFiles modFiles = {
    {"haulnet.scs", "the multiplayer mod\n"},
    {"maps/europe.scs", std::string(70000, 'm')},
};

class RealWineRoadTest : public test::RealWineTest<test::WholeProgramTest> {
protected:
    void SetUp() override {
        RealWineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gameDirectory = realBottle->gameDirectory();
        // The script's "sleep 8" after the stop is the real one: the next Wine program starts
        // as long after the stop as the launcher lets it.
        fs::remove(sleeper.path());
        serve(modFiles);
        makeCliFolder();
    }

    // haulnet-cli finds its data files, the injector among them, beside its own program; this
    // test's copy of the tool carries the stand-in injector there.
    void makeCliFolder() {
        const fs::path from = hn::testkit::BuildPaths::cliTestHostsDir();
        fs::create_directories(cliFolder());
        fs::copy(from / "haulnet-cli", cliFolder() / "haulnet-cli");
        fs::copy(from / "_internal", cliFolder() / "_internal", fs::copy_options::recursive);
        const fs::path injector = cliFolder() / "_internal/haulnet_cli/haulnet-cli.exe";
        fs::remove(injector);
        fs::copy_file(test::RealWine::program(QStringLiteral("haulnet-cli.exe")).toStdString(),
                      injector);
    }

    fs::path cliFolder() const { return home.root() / "cli"; }

    // The game ends once the launcher has seen it load and hidden its window.
    std::unique_ptr<LauncherModel>
    model(const std::function<void(LauncherModelSetup&)>& adjust = {}) {
        LauncherModelSetup setup = wholeProgramSetup();
        setup.paths = paths;
        setup.cliDirectory = test::q(cliFolder());
        setup.timing.probeTimeoutSeconds = 120; // a cold bottle on a shared machine
        setup.desktop.hideApplication = [this] {
            ++hides;
            test::writeFile(realBottle->gameStopFile(), "stop\n");
        };
        if (adjust)
            adjust(setup);
        auto m = std::make_unique<LauncherModel>(setup);
        m->windowPreferences().setHideOnLaunch(true);
        recordStages(*m);
        return m;
    }

    static void launch(LauncherModel& m) { runToTheEnd(m, std::chrono::minutes(4)); }

    QString gameLog() const {
        return QString::fromUtf8(
            readFile(q(home.documents() / "Euro Truck Simulator 2" / "game.log.txt")));
    }

    QString steamLogin() const {
        return QFileInfo(realBottle->steamExecutable()).dir().filePath("config/loginusers.vdf");
    }

    void expectAFinishedPlay(const LauncherModel& m) {
        EXPECT_EQ(stages, (std::vector<LaunchStage>{LaunchStage::checking, LaunchStage::steam,
                                                    LaunchStage::updating, LaunchStage::starting,
                                                    LaunchStage::playing, LaunchStage::finished}))
            << m.logText().toStdString();
        ASSERT_TRUE(m.activity().latest());
        EXPECT_TRUE(m.activity().latest()->loaded);
        EXPECT_FALSE(m.activity().failure());
        EXPECT_FALSE(m.issue());
        // The version read from the stand-in's resource matched the service's pattern.
        ASSERT_TRUE(m.compatibility());
        EXPECT_EQ(m.compatibility()->state, CompatibilityResult::State::compatible);
        EXPECT_EQ(m.compatibility()->installed, QStringLiteral("1.50.3.7"));

        // The console: the tool's, the injector's and the game's lines, and the launcher's own.
        const QString console = m.logText();
        for (const char* line :
             {"Updating mod files\n", "Starting game\n", "injector: starting the game\n",
              "game running\n", "game closed\n", "injector: the game has ended\n",
              "A fagyásfigyelő sikeres betöltést észlelt.\n"})
            EXPECT_TRUE(console.contains(QString::fromUtf8(line))) << line << "\n"
                                                                   << console.toStdString();
        EXPECT_TRUE(console.endsWith("\nA beépített konzol folyamata befejeződött.\n"))
            << console.toStdString();
        EXPECT_EQ(hides, 1);

        // The game got the launcher's command line through haulnet-cli and the injector.
        EXPECT_TRUE(gameLog().contains("\nArguments: -rdevice dx11 -nointro -64bit\n"))
            << gameLog().toStdString();
        EXPECT_EQ(QDir(q(home.documents() / "Zelvor" / "logs")).entryList({"client_*.txt"}).size(),
                  1);
        for (const auto& [name, body] : modFiles)
            EXPECT_EQ(
                readFile(m.modsDirectory() + "/" + QString::fromStdString(name)).toStdString(),
                body);
        // The tool's DLL went into this bottle only, never into the prefix it was made from.
        EXPECT_EQ(readFile(realBottle->path() + "/drive_c/windows/system32/d3dcompiler_47.dll"),
                  "test d3dcompiler_47\n");
        EXPECT_NE(readFile(QString::fromStdString(hn::testkit::BuildPaths::wineBottleTemplate() +
                                                  "/drive_c/windows/system32/d3dcompiler_47.dll")),
                  "test d3dcompiler_47\n");
    }

    QString statusOfTheOnlyAttempt(const LauncherModel& m) const {
        const QDir launches(m.applicationDataDirectory() + "/Launches");
        const QStringList status = launches.entryList({"*.status"}, QDir::Files);
        return status.size() == 1 ? QString::fromUtf8(readFile(launches.filePath(status[0])))
                                  : QStringLiteral("%1 status files").arg(status.size());
    }
};

// A stopped bottle whose graphics settings are not the launcher's yet: the script stops it
// (wineserver -k finds no server), haulnet-cli starts Steam and waits for its login.
TEST_F(RealWineRoadTest, AColdStartOfAStoppedBottleStartsSteamAndPlaysToTheEnd) {
    // The probe's own Wine server ends by itself a few seconds after its last program; the
    // script's stop waits for that first, so it always meets a bottle with no server at all.
    const std::string server = "'" + test::RealWine::wineServer().toStdString() + "'";
    wineServer.rewrite(testkit::FakeScript::running(server + " -w\nexec " + server + " \"$@\"\n"));
    paths.crossOverWineServer = q(wineServer.path());
    auto m = model();
    ASSERT_TRUE(m->isReady()) << m->statusText().toStdString();
    launch(*m);

    expectAFinishedPlay(*m);
    EXPECT_EQ(statusOfTheOnlyAttempt(*m), "0\n");
    EXPECT_TRUE(m->logText().contains(
        "A Steam nem fut. A bevált teljes indítás következik: palackleállítás → 8 másodperc → "
        "Steam → játék.\n"));
    ASSERT_EQ(wineServer.invocationCount(), 1u);
    EXPECT_EQ(wineServer.invocations()[0].arguments, std::vector<std::string>{"-k"});
    EXPECT_TRUE(m->logText().contains("Starting Steam...")) << m->logText().toStdString();
    EXPECT_TRUE(QFile::exists(steamLogin()));
    EXPECT_FALSE(QFile::exists(
        CompatibilityProfile::restartMarker(m->applicationDataDirectory(), realBottle->path())));
    // Steam stays up after the game, as haulnet-cli leaves it.
    EXPECT_TRUE(realBottle->describe(realBottle->processes()).contains("steam.exe"));
}

// Steam already runs in a bottle that has the launcher's graphics settings: nothing is stopped.
TEST_F(RealWineRoadTest, ALaunchBesideARunningSteamKeepsItAndPlaysToTheEnd) {
    const QString conf = BottleLayout::configurationFile(realBottle->path());
    test::writeFile(
        conf, CompatibilityProfile::updatingBottleConfiguration(QString::fromUtf8(readFile(conf)))
                  .text.toUtf8());
    realBottle->start(realBottle->steamExecutable());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!QFile::exists(steamLogin()) && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(steamLogin()));
    const auto steam = realBottle->processes();

    auto m = model();
    launch(*m);

    expectAFinishedPlay(*m);
    EXPECT_EQ(statusOfTheOnlyAttempt(*m), "0\n");
    EXPECT_TRUE(m->logText().contains("A Steam már fut a kiválasztott palackban. Megtartjuk; "
                                      "csak a Haulnet játékot indítjuk.\n"))
        << m->logText().toStdString();
    EXPECT_FALSE(m->logText().contains("Starting Steam..."));
    EXPECT_TRUE(realBottle->describe(realBottle->processes()).contains("steam.exe"));
}

// A Wine that is missing, cannot run its debugger, prints nothing or never answers: the launch
// ends with the issue the launch sequence names for it, in bounded time, and leaves the bottle.
struct BadWine {
    const char* name;
    std::function<void(test::RealWineBottle&, PlatformPaths&)> make;
    LaunchIssue issue;
    const char* reason;
};

void PrintTo(const BadWine& wine, std::ostream* out) {
    *out << wine.name;
}

class RealWineBadWineTest : public RealWineRoadTest,
                            public ::testing::WithParamInterface<BadWine> {};

TEST_P(RealWineBadWineTest, EndsTheLaunchWithItsIssue) {
    GetParam().make(*realBottle, paths);
    auto m = model([](LauncherModelSetup& setup) { setup.timing.probeTimeoutSeconds = 5; });
    launch(*m);

    EXPECT_EQ(m->issue(), GetParam().issue) << m->logText().toStdString();
    ASSERT_TRUE(m->activity().latest());
    EXPECT_EQ(m->activity().latest()->stage, LaunchStage::failed);
    ASSERT_TRUE(m->activity().failure());
    EXPECT_EQ(m->activity().failure()->reason, GetParam().reason);
    // No script ran, so nothing of the bottle was stopped or started.
    EXPECT_FALSE(QDir(m->applicationDataDirectory() + "/Launches").exists() &&
                 !QDir(m->applicationDataDirectory() + "/Launches").isEmpty());
    if (GetParam().issue == LaunchIssue::probe) {
        EXPECT_TRUE(m->logText().contains(
            "Az indítás előtti ellenőrzés nem sikerült. Biztonságból nem állítottuk le a "
            "Steamet vagy a palackot. Ellenőrizd a CrossOvert, majd próbáld újra.\n"))
            << m->logText().toStdString();
    }
}

const QString winedbg = QStringLiteral("drive_c/windows/system32/winedbg.exe");

INSTANTIATE_TEST_SUITE_P(
    Wines, RealWineBadWineTest,
    ::testing::Values(
        BadWine{"missing",
                [](test::RealWineBottle& bottle, PlatformPaths& paths) {
                    paths.crossOverWine = bottle.path() + "/../CrossOver/bin/wine";
                },
                LaunchIssue::crossover, "missing_requirement"},
        BadWine{"failsToStart",
                [](test::RealWineBottle& bottle, PlatformPaths&) {
                    // Wine refuses a prefix that belongs to another user.
                    ASSERT_EQ(::chown(QFile::encodeName(bottle.path()).constData(), 65534, -1), 0)
                        << "the bottle could not be given to another user";
                },
                LaunchIssue::probe, "preflight"},
        BadWine{"printsNothing",
                [](test::RealWineBottle& bottle, PlatformPaths&) {
                    bottle.place(QStringLiteral("silent.exe"), winedbg);
                    bottle.preferNative(QStringLiteral("winedbg.exe"));
                },
                LaunchIssue::probe, "preflight"},
        BadWine{"neverAnswers",
                [](test::RealWineBottle& bottle, PlatformPaths&) {
                    bottle.place(QStringLiteral("steam.exe"), winedbg);
                    bottle.preferNative(QStringLiteral("winedbg.exe"));
                },
                LaunchIssue::probe, "preflight"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace hn
