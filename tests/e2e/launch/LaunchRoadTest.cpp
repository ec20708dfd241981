// The main road, whole: LauncherModel::launchHaulnet in a temporary home with a fake bottle
// checks the game's version against the local service, probes the bottle through a fake wine,
// rewrites cxbottle.conf, renders the launch script and runs it under zsh in a real
// pseudo-terminal; the script runs the real haulnet-cli (test build, every host on 127.0.0.1),
// which downloads the mod and the pinned DLL from the local HTTPS server and starts the game
// through the fake wine with the injector's command line.
#include "engine/bottle/BottleLayout.h"
#include "engine/compat/VersionResourceBytes.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "engine/model/LauncherModel.h"
#include "engine/profile/WindowPreferences.h"
#include "engine/session/SessionActivity.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"
#include "platform/core/FakeMicrophoneAccess.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <filesystem>
#include <gtest/gtest.h>

namespace hn {
namespace {

using testkit::FakeAnswer;
using testkit::FakeProgram;
using testkit::FakeScript;
using testkit::HttpsServer;
using testkit::Response;
namespace fs = std::filesystem;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "hn_e2e_launch_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QString q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string md5(const std::string& body) {
    return QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

const std::map<std::string, std::string> modFiles = {
    {"haulnet.scs", "the multiplayer mod\n"},
    {"maps/europe.scs", std::string(70000, 'm')},
};

// What the fake game does once wine has "started" it.
const char* const loadingGame = R"(
mkdir -p "$GAME_LOG_DIR"
printf 'Set profile...\nMap loaded\n' > "$GAME_LOG_DIR/game.log.txt"
printf 'game running\n'
# Until the launcher has seen the load, as a real game runs on.
i=0
while [ ! -e "$SEEN" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done
printf 'game closed\n'
)";

const char* const freezingGame = R"(
mkdir -p "$GAME_LOG_DIR"
printf "Loading\nEnforcing 'floor_reflection' 0\n" > "$GAME_LOG_DIR/game.log.txt"
printf 'game frozen\n'
# Frozen for good: only the launcher's recovery ends it.
sleep 30
)";

class LaunchRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        UserDefaults::setStandard(defaults);
        bottle = q(home.home() / ".cxoffice" / "Steam");
        paths.home = q(home.home());
        paths.applicationSupport = q(home.dataHome());
        paths.documents = q(home.documents());
        paths.temporary = q(home.temp());
        paths.crossOverWine = q(wine.path());
        paths.crossOverWineServer = q(wineServer.path());
        paths.bottlesFolder = q(home.home() / ".cxoffice");
        PlatformPaths::setCurrent(paths);
        makeBottle();
        makeInjector();
        serve();
    }

    void TearDown() override {
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        PlatformPaths::setCurrent(PlatformPaths::forThisSystem());
    }

    void makeBottle() {
        writeFile(bottle + "/cxbottle.conf", "[Bottle]\nName = \"Steam\"\n");
        writeFile(BottleLayout::steamExecutable(bottle), "MZ steam");
        QDir().mkpath(bottle + "/drive_c/windows/system32");
        QDir().mkpath(bottle + "/dosdevices");
        fs::create_directory_symlink("../drive_c", (bottle + "/dosdevices/c:").toStdString());
        gameDirectory = BottleLayout::automaticGameDirectory(bottle, GameKind::ets2);
        writeFile(BottleLayout::gameExecutable(gameDirectory, GameKind::ets2),
                  test::executableBytes(512, {test::VersionBlock{}}));
    }

    // The injector is a Windows program that this project does not build; haulnet-cli only
    // needs to find it beside itself and hands its path to wine.
    static void makeInjector() {
        const QString injector =
            QStringLiteral(HN_E2E_CLI_DIRECTORY "/_internal/haulnet_cli/haulnet-cli.exe");
        if (!QFile::exists(injector))
            writeFile(injector, "MZ injector stand-in");
    }

    void serve() {
        std::string list = "{\"Files\":[";
        for (const auto& [name, body] : modFiles) {
            server.serveFile("/files/" + name, body);
            list += (list.back() == '[' ? "" : ",") + std::string("{\"Md5\":\"") + md5(body) +
                    "\",\"FilePath\":\"/" + name + "\"}";
        }
        server.serveFile("/files.json", list + "]}");
        server.serve("/v2/version", Response::text(R"({"supported_game_version":"1.50",)"
                                                   R"("supported_ats_game_version":"1.49"})"));
        server.serveFile("/test/d3dcompiler_47.dll", "test d3dcompiler_47\n");
        // The test build of the tool trusts exactly this file.
        QFile ca(QStringLiteral(HN_E2E_CA_FILE));
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(QByteArray::fromStdString(server.caCertificatePem()));
    }

    // The fake wine: the process list shows Steam running; the injector's command line runs
    // the fake game; everything else (reg) succeeds.
    void scriptWine(const char* game) {
        FakeScript script;
        script.when("winedbg*",
                    {.standardOutput = " pid      threads  executable (all id:s are in hex)\n"
                                       " 00000020 3        'services.exe'\n"
                                       " 00000040 49       'steam.exe'\n"});
        script.when("explorer*",
                    {.shellBody = std::string("GAME_LOG_DIR='") + home.documents().string() +
                                  "/Euro Truck Simulator 2'\nSEEN='" + seenFile().toStdString() +
                                  "'\n" + game});
        wine.rewrite(script);
    }

    QString seenFile() const { return q(home.root() / "launcher-saw-the-load"); }

    std::unique_ptr<LauncherModel> model() {
        LauncherModelSetup setup;
        setup.paths = paths;
        setup.bundle = Bundle(q(home.root() / "none.app"));
        setup.cliDirectory = QStringLiteral(HN_E2E_CLI_DIRECTORY);
        setup.microphone = &microphone;
        setup.environment = QProcessEnvironment();
        for (const auto& [key, value] : home.fullEnvironment())
            setup.environment.insert(QString::fromStdString(key), QString::fromStdString(value));
        setup.environment.insert("LD_LIBRARY_PATH", HN_E2E_SDL2_DIRECTORY);
        setup.compatibility.apiHost = QStringLiteral("127.0.0.1:%1").arg(HN_E2E_HTTPS_PORT);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(
            QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
        setup.compatibilitySsl = ssl;
        setup.timing.statusInterval = std::chrono::milliseconds(50);
        setup.timing.watchdog.pollInterval = std::chrono::milliseconds(50);
        setup.timing.watchdog.freezeIdle = std::chrono::seconds(0);
        setup.desktop.hideApplication = [this] {
            ++hides;
            writeFile(seenFile(), "seen\n");
        };
        setup.desktop.unhideApplication = [this] { ++unhides; };
        auto m = std::make_unique<LauncherModel>(setup);
        QObject::connect(&m->activity(), &SessionActivity::currentChanged, [this, raw = m.get()] {
            const auto& current = raw->activity().current();
            const LaunchStage stage =
                current ? current->stage : raw->activity().latest().value().stage;
            if (stages.empty() || stages.back() != stage)
                stages.push_back(stage);
        });
        return m;
    }

    // Runs one launch to its end; the deadline only keeps a broken road from hanging.
    void launch(LauncherModel& m) {
        ASSERT_TRUE(m.isReady()) << m.statusText().toStdString();
        m.launchHaulnet();
        QDeadlineTimer deadline(60000);
        while ((m.isRunning() || m.activity().current()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ASSERT_FALSE(m.isRunning()) << m.logText().toStdString();
    }

    std::vector<testkit::Invocation> gameStarts() const {
        std::vector<testkit::Invocation> starts;
        for (const auto& run : wine.invocations())
            if (!run.arguments.empty() && run.arguments[0] == "explorer")
                starts.push_back(run);
        return starts;
    }

    static QStringList statusFiles(const LauncherModel& m) {
        return QDir(m.applicationDataDirectory() + "/Launches")
            .entryList({"*.status"}, QDir::Files, QDir::Time | QDir::Reversed);
    }

    testkit::TemporaryHome home;
    HttpsServer server{HN_E2E_HTTPS_PORT};
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::authorized};
    FakeProgram wine = home.fakeProgram("wine");
    FakeProgram wineServer = home.fakeProgram("wineserver", FakeScript::exitingWith(0));
    // The script's "sleep 8" before a restarted bottle is started again.
    FakeProgram sleeper = home.fakeProgram("sleep", FakeScript::exitingWith(0));
    PlatformPaths paths;
    QString bottle;
    QString gameDirectory;
    std::vector<LaunchStage> stages;
    int hides = 0;
    int unhides = 0;
};

TEST_F(LaunchRoadTest, ALaunchUpdatesTheModStartsTheGameAndEndsWhenItCloses) {
    scriptWine(loadingGame);
    auto m = model();
    m->windowPreferences().setHideOnLaunch(true);
    launch(*m);

    // The play session, from the request to the game's end.
    EXPECT_EQ(stages, (std::vector<LaunchStage>{LaunchStage::checking, LaunchStage::steam,
                                                LaunchStage::updating, LaunchStage::starting,
                                                LaunchStage::playing, LaunchStage::finished}));
    ASSERT_TRUE(m->activity().latest());
    EXPECT_TRUE(m->activity().latest()->loaded);
    EXPECT_FALSE(m->activity().failure());
    EXPECT_EQ(m->compatibility()->state, CompatibilityResult::State::compatible);
    EXPECT_FALSE(m->issue());
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(unhides, 1);

    // The console: the tool's and the game's lines, one line end each although the terminal
    // sent CR LF, and the launcher's own lines around them.
    const QString console = m->logText();
    EXPECT_FALSE(console.contains('\r'));
    for (const char* line :
         {"Updating mod files\n", "Starting game\n", "game running\n", "game closed\n"})
        EXPECT_TRUE(console.contains(line)) << line << "\n" << console.toStdString();
    EXPECT_FALSE(console.contains("game running\n\n"));
    EXPECT_TRUE(console.contains("A fagyásfigyelő sikeres betöltést észlelt.\n"));
    EXPECT_TRUE(console.endsWith("\nA beépített konzol folyamata befejeződött.\n"));

    // The status file of the one attempt holds the tool's exit status.
    const QStringList status = statusFiles(*m);
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(readFile(m->applicationDataDirectory() + "/Launches/" + status[0]), "0\n");

    // The mod files and the pinned DLL, fetched from the local server.
    for (const auto& [name, body] : modFiles)
        EXPECT_EQ(readFile(m->modsDirectory() + "/" + QString::fromStdString(name)).toStdString(),
                  body);
    EXPECT_EQ(readFile(bottle + "/drive_c/windows/system32/d3dcompiler_47.dll"),
              "test d3dcompiler_47\n");

    // The bottle took the graphics profile, so it was restarted once: stopped, and the
    // restart marker removed by the script.
    EXPECT_TRUE(QString::fromUtf8(readFile(bottle + "/cxbottle.conf"))
                    .contains("\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\""));
    EXPECT_FALSE(
        QFile::exists(CompatibilityProfile::restartMarker(m->applicationDataDirectory(), bottle)));
    ASSERT_EQ(wineServer.invocationCount(), 1u);
    EXPECT_EQ(wineServer.invocations()[0].arguments, std::vector<std::string>{"-k"});

    // What wine was asked to start: the injector with the game and the mod folder.
    const auto starts = gameStarts();
    ASSERT_EQ(starts.size(), 1u);
    const QString injector =
        QDir(HN_E2E_CLI_DIRECTORY "/_internal/haulnet_cli").canonicalPath() + "/haulnet-cli.exe";
    EXPECT_EQ(
        starts[0].arguments,
        (std::vector<std::string>{"explorer", "/desktop=Haulnet,1920x1080", injector.toStdString(),
                                  gameDirectory.toStdString(), m->modsDirectory().toStdString(),
                                  "-rdevice", "dx11", "-nointro", "-64bit"}));
    const auto& env = starts[0].environment;
    EXPECT_EQ(env.at("WINEPREFIX"), bottle.toStdString());
    EXPECT_EQ(env.at("WINEDLLOVERRIDES"), "gameoverlayrenderer64.dll=d;winecoreaudio.drv=d");
    EXPECT_EQ(env.at("WINEMSYNC"), "1");
    EXPECT_EQ(env.at("CX_GRAPHICS_BACKEND"), "d3dmetal");
    EXPECT_EQ(env.at("XDG_DATA_HOME"), m->applicationDataDirectory().toStdString());
}

TEST_F(LaunchRoadTest, AStartThatFreezesIsRestartedThreeTimesAndThenGivenUp) {
    scriptWine(freezingGame);
    auto m = model();
    launch(*m);

    EXPECT_EQ(gameStarts().size(), 4u);
    ASSERT_TRUE(m->activity().latest());
    EXPECT_EQ(m->activity().latest()->stage, LaunchStage::failed);
    EXPECT_EQ(m->activity().latest()->retries, 3);
    ASSERT_TRUE(m->activity().failure());
    EXPECT_EQ(m->activity().failure()->reason, "startup_freeze");

    const QString console = m->logText();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(console.contains(
            QString("\nBetöltési fagyás észlelve. Automatikus újrapróbálkozás (%1/3)…\n").arg(n)));
    EXPECT_TRUE(console.contains("\nA játék három automatikus újrapróbálkozás után is ugyanott "
                                 "fagyott le. A palackot leállítom.\n"));

    // One stop per recovery script and, after the last freeze, the launcher's own.
    QDeadlineTimer deadline(10000);
    while (m->statusText() != "Betöltési fagyás – leállítva" && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(m->statusText(), "Betöltési fagyás – leállítva");
    EXPECT_EQ(wineServer.invocationCount(), 5u);
}

} // namespace
} // namespace hn
