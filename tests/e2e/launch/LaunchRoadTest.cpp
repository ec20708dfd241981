// The main road, whole: LauncherModel::launchHaulnet in a temporary home with a fake bottle
// checks the game's version against the local service, probes the bottle through a fake wine,
// rewrites cxbottle.conf, renders the launch script and runs it under zsh in a real
// pseudo-terminal; the script runs the real haulnet-cli (test build, every host on 127.0.0.1),
// which downloads the mod and the pinned DLL from the local HTTPS server and starts the game
// through the fake wine with the injector's command line.
#include "e2e/support/WholeProgramTest.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "engine/model/LauncherModel.h"
#include "engine/profile/GameProfile.h"
#include "engine/profile/WindowPreferences.h"
#include "engine/session/SessionActivity.h"
#include "kit/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace hn {
namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const test::WholeProgramTest::ModFiles modFiles = {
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

class LaunchRoadTest : public test::WholeProgramTest {
protected:
    void SetUp() override { setUpWholeProgram(modFiles); }

    std::unique_ptr<LauncherModel> model() {
        LauncherModelSetup setup = wholeProgramSetup();
        setup.timing.watchdog.freezeIdle = std::chrono::seconds(0);
        auto m = std::make_unique<LauncherModel>(setup);
        recordStages(*m);
        return m;
    }

    static void launch(LauncherModel& m) {
        ASSERT_TRUE(m.isReady()) << m.statusText().toStdString();
        runToTheEnd(m, std::chrono::seconds(60));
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
        QDir(QString::fromStdString(hn::testkit::BuildPaths::cliTestHostsDir() +
                                    "/_internal/haulnet_cli"))
            .canonicalPath() +
        "/haulnet-cli.exe";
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

// The profile card's sizes are the only ones a user can pick; each one reaches wine as picked,
// none is turned into another by the tool.
TEST_F(LaunchRoadTest, EverySizeTheProfileCardOffersReachesWineAsPicked) {
    scriptWine(loadingGame);
    for (const QString& size : GameProfile::sizes()) {
        SCOPED_TRACE(size.toStdString());
        QFile::remove(seenFile());
        auto m = model();
        m->windowPreferences().setHideOnLaunch(true);
        m->setDesktopSize(size);
        const std::size_t before = gameStarts().size();
        launch(*m);

        const auto starts = gameStarts();
        ASSERT_EQ(starts.size(), before + 1);
        EXPECT_EQ(starts.back().arguments.at(1), "/desktop=Haulnet," + size.toStdString());
        EXPECT_FALSE(m->logText().contains("too small")) << m->logText().toStdString();
    }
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
    test::spinUntil([&] { return m->statusText() == "Betöltési fagyás – leállítva"; });
    EXPECT_EQ(m->statusText(), "Betöltési fagyás – leállítva");
    EXPECT_EQ(wineServer.invocationCount(), 5u);
}

} // namespace
} // namespace hn
