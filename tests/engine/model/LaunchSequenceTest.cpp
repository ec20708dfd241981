// The launch road of the model with a fake haulnet-cli: the script really runs under zsh in
// a pseudo-terminal, Wine and the microphone are fakes, and the version check ends "unknown"
// (no service configured), so each launch goes on through the user's confirmation.
#include "engine/bottle/BottleLayout.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "engine/l10n/L.h"
#include "engine/launch/run/BottleConfiguration.h"
#include "engine/launch/run/LaunchMessages.h"
#include "engine/model/LauncherModel.h"
#include "engine/session/SessionActivity.h"
#include "support/LaunchMachineTest.h"
#include "support/QtWarnings.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hn {
namespace {

using test::q;
using test::writeFile;
using testkit::FakeProgram;
using testkit::FakeScript;

const std::string processHeader = " pid      threads  executable (all id:s are in hex)\n";
const std::string steamRuns = processHeader + " 00000040 49       'steam.exe'\n";

class LaunchSequenceTest : public test::LaunchMachineTest {
protected:
    void SetUp() override {
        LaunchMachineTest::SetUp();
        wine.rewrite(FakeScript::printing(steamRuns));
        writeFile(bottle + "/cxbottle.conf", "[Bottle]\n");
        writeFile(BottleLayout::steamExecutable(bottle));
        writeFile(BottleLayout::gameExecutable(
            BottleLayout::automaticGameDirectory(bottle, GameKind::ets2), GameKind::ets2));
        writeFile(cliFolder() + "/_internal/haulnet_cli/haulnet-cli.exe");
    }

    QString cliFolder() const { return q(home.root() / "CLI"); }

    FakeProgram cli(FakeScript script) {
        return FakeProgram::write(cliFolder().toStdString(), "haulnet-cli", std::move(script));
    }

    std::unique_ptr<LauncherModel> model(FreezeWatchdogTiming watchdog = {}) {
        LauncherModelSetup setup = machineSetup(cliFolder());
        setup.compatibility.apiHost = QString();
        setup.timing.statusInterval = std::chrono::milliseconds(20);
        setup.timing.watchdog = watchdog;
        setup.timing.watchdog.pollInterval = std::chrono::milliseconds(20);
        return std::make_unique<LauncherModel>(setup);
    }

    // A second bottle, as ready as the first, for the user to switch to.
    QString otherBottle() const {
        const QString other = q(home.home() / ".cxoffice" / "Other");
        writeFile(other + "/cxbottle.conf", "[Bottle]\n");
        writeFile(BottleLayout::steamExecutable(other));
        writeFile(BottleLayout::gameExecutable(
            BottleLayout::automaticGameDirectory(other, GameKind::ets2), GameKind::ets2));
        return other;
    }
    // What a user does while the launch runs, with every control of the window locked: the
    // model still takes another game and bottle, from anywhere that asks.
    static void selectOther(LauncherModel& m, const QString& other) {
        m.setGame(GameKind::ats);
        m.setSelectedBottlePath(other);
        ASSERT_EQ(m.selectedBottlePath(), other);
    }
    // The bottles that the programs of `program` were started in.
    static std::set<std::string> prefixes(const FakeProgram& program) {
        std::set<std::string> found;
        for (const auto& run : program.invocations())
            found.insert(run.environment.count("WINEPREFIX") ? run.environment.at("WINEPREFIX")
                                                             : "(none)");
        return found;
    }

    static void waitFor(const std::function<bool()>& done) { ASSERT_TRUE(test::spinUntil(done)); }

    // The request, its unknown version result and the user's "launch anyway".
    static void launchPastVersionCheck(LauncherModel& m) {
        m.launchHaulnet();
        waitFor([&] { return m.pendingCompatibility().has_value(); });
        m.confirmCompatibilityLaunch();
    }

    static void waitForEnd(LauncherModel& m) {
        waitFor([&] { return !m.isRunning() && !m.activity().current(); });
    }

    // A probe that waits until the test releases it, then lists `processes`; with
    // `others`, only the first probe waits and later ones list `others` at once.
    FakeScript heldProbe(const std::string& processes, std::optional<std::string> others = {}) {
        const std::string held = "i=0\nwhile [ ! -e '" + releaseFile() +
                                 "' ] && [ $i -lt 1000 ]; do /bin/sleep 0.02; i=$((i+1)); done\n"
                                 "cat <<'EOF'\n" +
                                 processes + "EOF\n";
        if (!others)
            return FakeScript::running(held);
        const std::string first = q(home.root() / "first-probe").toStdString();
        return FakeScript::running("if [ ! -e '" + first + "' ]; then\n: > '" + first + "'\n" +
                                   held + "else\ncat <<'EOF'\n" + *others + "EOF\nfi\n");
    }
    std::string releaseFile() const { return q(home.root() / "release-probe").toStdString(); }

    // Lets a held probe end and hands its result, and whatever else the background
    // threads still owe the main thread, to the model.
    void releaseProbe() {
        writeFile(QString::fromStdString(releaseFile()));
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QByteArray configuration() const {
        QFile file(bottle + "/cxbottle.conf");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    static std::optional<QString> failureReason(const LauncherModel& m) {
        return m.activity().failure() ? std::optional(m.activity().failure()->reason)
                                      : std::nullopt;
    }
};

TEST_F(LaunchSequenceTest, AnUnknownVersionParksTheLaunchUntilTheUserAnswers) {
    auto tool = cli(FakeScript::exitingWith(0));
    auto m = model();
    m->launchHaulnet();
    waitFor([&] { return m->pendingCompatibility().has_value(); });
    EXPECT_FALSE(m->isRunning());
    EXPECT_EQ(m->statusText(), "compat.unknown");
    ASSERT_TRUE(m->activity().current());
    EXPECT_EQ(m->activity().current()->stage, LaunchStage::checking);

    m->launchHaulnet(); // refused while the prompt is open
    EXPECT_EQ(m->activity().current()->stage, LaunchStage::checking);

    // The user switched the game before confirming: the parked launch is gone.
    m->setGame(GameKind::ats);
    m->confirmCompatibilityLaunch();
    EXPECT_FALSE(m->pendingCompatibility());
    EXPECT_FALSE(m->activity().current());
    EXPECT_EQ(m->activity().latest()->stage, LaunchStage::cancelled);
    EXPECT_EQ(tool.invocationCount(), 0u);
}

// Each turn of a launch, from the user's click or a result coming back to the next wait,
// tells the views once, with the run where the turn left it: the running flag is not lowered
// and raised again on the way, nor the status line set twice.
TEST_F(LaunchSequenceTest, EachTurnOfALaunchTellsTheViewsOnceWhereItEnds) {
    wine.rewrite(heldProbe(steamRuns));
    const std::string end = q(home.root() / "end-the-tool").toStdString();
    auto tool =
        cli(FakeScript::running("while [ ! -e '" + end + "' ]; do /bin/sleep 0.02; done\n"));
    auto m = model();
    struct Told {
        bool running;
        QString status;
    };
    std::vector<Told> told;
    QObject::connect(m.get(), &LauncherModel::modelChanged, [&] {
        told.push_back({m->isRunning(), m->statusText()});
    });
    const auto turn = [&](const char* what, const std::function<void()>& act, Told expected) {
        told.clear();
        act();
        ASSERT_EQ(told.size(), 1u) << what;
        EXPECT_EQ(told.back().running, expected.running) << what;
        EXPECT_EQ(told.back().status.toStdString(), expected.status.toStdString()) << what;
    };
    turn("the request", [&] { m->launchHaulnet(); }, {true, "compat.checking"});
    turn("the version result",
         [&] { waitFor([&] { return m->pendingCompatibility().has_value(); }); },
         {false, "compat.unknown"});
    turn("launch anyway", [&] { m->confirmCompatibilityLaunch(); },
         {true, "Futó Steam ellenőrzése…"});
    turn("the probe's answer",
         [&] {
             releaseProbe();
             waitFor([&] { return tool.invocationCount() == 1; });
         },
         {true, "Grafikai beállítások alkalmazása"});
    turn("the script's end",
         [&] {
             writeFile(QString::fromStdString(end));
             waitForEnd(*m);
         },
         {false, "A játék bezárult"});
}

// The user said no to an unchecked version; later the game is gone and comes back: the
// line says each time what the checks say, and never the old version result beside them.
TEST_F(LaunchSequenceTest, TheVersionLineOfAnAnsweredLaunchGivesWayToTheChecks) {
    auto tool = cli(FakeScript::exitingWith(0));
    auto m = model();
    m->launchHaulnet();
    waitFor([&] { return m->pendingCompatibility().has_value(); });
    m->cancelCompatibilityLaunch(true);
    EXPECT_EQ(m->statusText(), "compat.unknown");

    const QString game = m->gameExecutablePath();
    ASSERT_TRUE(QFile::remove(game));
    m->setSkipIntro(false);
    EXPECT_EQ(m->statusText(), "A játék telepítése szükséges");
    writeFile(game);
    m->setSkipIntro(true);
    ASSERT_TRUE(m->isReady());
    EXPECT_EQ(m->statusText(), "Indításra kész");
    EXPECT_EQ(tool.invocationCount(), 0u);
}

struct ScriptOutcome {
    const char* name;
    FakeScript tool;
    LaunchStage stage;
    std::optional<QString> reason;
    std::optional<LaunchIssue> issue;
    QString status;
    QString lastWords; // the tool's last output, which must reach the console
    std::optional<QByteArray> statusFile;
};

class ScriptEnds : public LaunchSequenceTest, public testing::WithParamInterface<ScriptOutcome> {};

TEST_P(ScriptEnds, TheStatusFileOrItsAbsenceEndsTheSession) {
    const ScriptOutcome& c = GetParam();
    auto tool = cli(c.tool);
    auto m = model();
    launchPastVersionCheck(*m);
    waitForEnd(*m);

    ASSERT_EQ(tool.invocationCount(), 1u);
    EXPECT_EQ(m->activity().latest()->stage, c.stage);
    EXPECT_EQ(failureReason(*m), c.reason);
    EXPECT_EQ(m->issue(), c.issue);
    EXPECT_EQ(m->statusText(), c.status);
    EXPECT_TRUE(m->logText().contains(c.lastWords)) << m->logText().toStdString();
    const QDir launches(m->applicationDataDirectory() + "/Launches");
    const QStringList written = launches.entryList({"*.status"}, QDir::Files);
    ASSERT_EQ(written.size(), c.statusFile ? 1 : 0);
    if (c.statusFile) {
        QFile file(launches.filePath(written[0]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), *c.statusFile);
    }
}

// The fake tool ends its shell before the exit trap can run; with `garbage` it first leaves
// a status file that holds no status.
FakeScript killingItsShell(bool garbage) {
    std::string body = "printf 'cut off'\n";
    if (garbage)
        body += "s=$(tr '\\0' '\\n' < /proc/$PPID/cmdline | tail -n 1)\n"
                "printf 'done?' > \"${s%.command}.status\"\n";
    body += "kill -KILL $PPID\nsleep 1\n";
    return FakeScript::running(body);
}

INSTANTIATE_TEST_SUITE_P(
    LauncherModel, ScriptEnds,
    testing::Values(
        ScriptOutcome{"Success", FakeScript::printing("Starting game\nbye"), LaunchStage::finished,
                      std::nullopt, std::nullopt, "A játék bezárult", "bye", "0\n"},
        ScriptOutcome{"FailureCode", FakeScript::printing("no luck", 3), LaunchStage::failed,
                      "exit_3", LaunchIssue::unexpected, "Hiba (kód: 3)", "no luck", "3\n"},
        ScriptOutcome{"ClassifiedFailureKeepsItsIssue",
                      FakeScript::printing("open: Permission denied\n", 1), LaunchStage::failed,
                      "exit_1", LaunchIssue::storage, "Hiba (kód: 1)", "Permission denied", "1\n"},
        ScriptOutcome{
            "ColouredPhraseIsClassifiedAndShownWithoutItsCodes",
            FakeScript::printing("\x1b[?25lopen: \x1b[1;31mPermission\x1b[0m denied\r\n", 1),
            LaunchStage::failed, "exit_1", LaunchIssue::storage, "Hiba (kód: 1)",
            "open: Permission denied\n", "1\n"},
        ScriptOutcome{"KilledShell", killingItsShell(false), LaunchStage::failed, "launcher_exit",
                      LaunchIssue::unexpected, "Az indítófolyamat váratlanul leállt", "cut off",
                      std::nullopt},
        ScriptOutcome{"StatusFileWithoutStatus", killingItsShell(true), LaunchStage::failed,
                      "launcher_exit", LaunchIssue::unexpected,
                      "Az indítófolyamat váratlanul leállt", "cut off", "done?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchSequenceTest, MicrophoneAccess) {
    struct Case {
        const char* name;
        MicrophoneAuthorization status;
        std::optional<bool> answer; // for a request
        std::optional<MicrophoneAuthorization> statusAfter;
        int requests;
        bool toolRuns;
    } cases[] = {
        {"denied", MicrophoneAuthorization::denied, std::nullopt, std::nullopt, 0, false},
        {"restricted", MicrophoneAuthorization::restricted, std::nullopt, std::nullopt, 0, false},
        {"refused", MicrophoneAuthorization::notDetermined, false, std::nullopt, 1, false},
        {"granted", MicrophoneAuthorization::notDetermined, true, std::nullopt, 1, true},
        // A platform that has not caught up with the grant must not be asked again.
        {"grantedButStillUndetermined", MicrophoneAuthorization::notDetermined, true,
         MicrophoneAuthorization::notDetermined, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        microphone = FakeMicrophoneAccess(c.status);
        auto tool = cli(FakeScript::exitingWith(0));
        tool.clearInvocations();
        auto m = model();
        launchPastVersionCheck(*m);
        if (c.answer) {
            ASSERT_TRUE(microphone.hasPendingRequest());
            EXPECT_EQ(m->statusText(), "Mikrofonengedélyre vár");
            microphone.answer(*c.answer, c.statusAfter);
            if (*c.answer) // a new request, with its own version check
                launchPastVersionCheck(*m);
        }
        waitForEnd(*m);
        EXPECT_EQ(microphone.requestCount(), c.requests);
        EXPECT_EQ(tool.invocationCount(), c.toolRuns ? 1u : 0u);
        if (!c.toolRuns) {
            EXPECT_EQ(m->issue(), LaunchIssue::microphone);
            EXPECT_EQ(failureReason(*m), "microphone_permission");
            EXPECT_FALSE(QFileInfo::exists(m->modsDirectory()));
        }
    }
}

TEST_F(LaunchSequenceTest, APreflightThatCannotGoOnLeavesSteamAndTheBottleAlone) {
    struct Case {
        const char* name;
        FakeScript wine;
        LaunchStage stage;
        std::optional<LaunchIssue> issue;
        QString status;
        QByteArray configuration = "[Bottle]\n";
    } cases[] = {
        {"gameRuns", FakeScript::printing(processHeader + " 00000050 9        'eurotrucks2.exe'\n"),
         LaunchStage::cancelled, std::nullopt, "A játék már fut"},
        {"probeFails", FakeScript::exitingWith(1), LaunchStage::failed, LaunchIssue::probe,
         "Indítás előtti ellenőrzés sikertelen"},
        // Written by a tool in a Windows code page: repairing it would rewrite the user's
        // settings with replacement characters.
        {"configurationNotUtf8", FakeScript::printing(steamRuns), LaunchStage::failed,
         LaunchIssue::probe, "Indítás előtti ellenőrzés sikertelen",
         "[Bottle]\n\"Name\" = \"Caf\xE9\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString configuration = bottle + "/cxbottle.conf";
        writeFile(configuration, c.configuration);
        wine.rewrite(c.wine);
        auto tool = cli(FakeScript::exitingWith(0));
        auto m = model();
        launchPastVersionCheck(*m);
        waitForEnd(*m);
        EXPECT_EQ(m->activity().latest()->stage, c.stage);
        EXPECT_EQ(m->issue(), c.issue);
        EXPECT_EQ(m->statusText(), c.status);
        EXPECT_EQ(tool.invocationCount(), 0u);
        EXPECT_EQ(wineServer.invocationCount(), 0u);
        QFile file(configuration);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.configuration) << "the user's file is never touched";
        EXPECT_FALSE(QFileInfo::exists(
            CompatibilityProfile::restartMarker(m->applicationDataDirectory(), bottle)));
    }
}

// The configuration is found through the bottle folder an imported profile names: a FIFO
// there would hold the window, a link to a device or a huge file would take all memory. Each
// fails the preflight with a console line naming the file, and the file stays as it was.
TEST_F(LaunchSequenceTest, AConfigurationThatIsNoBoundedRegularFileFailsThePreflightNamingIt) {
    const QString configuration = bottle + "/cxbottle.conf";
    const QByteArray path = QFile::encodeName(configuration);
    const QString elsewhere = q(home.root() / "elsewhere.conf");
    writeFile(elsewhere, "[Bottle]\n");
    const auto sparse = [&](qint64 bytes) {
        writeFile(configuration, "");
        return ::truncate(path.constData(), bytes);
    };
    const struct {
        const char* name;
        std::function<int()> make;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(path.constData(), 0600); }},
        {"a link to /dev/zero", [&] { return ::symlink("/dev/zero", path.constData()); }},
        {"a link to a regular file",
         [&] { return ::symlink(QFile::encodeName(elsewhere).constData(), path.constData()); }},
        {"one byte past the bound", [&] { return sparse(BottleConfiguration::maximumBytes + 1); }},
        {"huge", [&] { return sparse(qint64(8) << 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(configuration));
        ASSERT_EQ(c.make(), 0) << std::strerror(errno);
        struct stat before {};
        ASSERT_EQ(::lstat(path.constData(), &before), 0);
        wine.rewrite(FakeScript::printing(steamRuns));
        auto tool = cli(FakeScript::exitingWith(0));
        auto m = model();
        launchPastVersionCheck(*m);
        waitForEnd(*m);
        EXPECT_EQ(m->activity().latest()->stage, LaunchStage::failed);
        EXPECT_EQ(m->issue(), LaunchIssue::probe);
        EXPECT_EQ(m->statusText(), "Indítás előtti ellenőrzés sikertelen");
        EXPECT_TRUE(
            m->logText().contains(L(LaunchMessages::bottleConfigurationUnreadable, configuration)))
            << m->logText().toStdString();
        EXPECT_TRUE(m->logText().contains(configuration));
        EXPECT_EQ(tool.invocationCount(), 0u);
        EXPECT_EQ(wineServer.invocationCount(), 0u);
        struct stat after {};
        ASSERT_EQ(::lstat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the user's file is never replaced";
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_FALSE(QFileInfo::exists(
            CompatibilityProfile::restartMarker(m->applicationDataDirectory(), bottle)));
    }
    ASSERT_TRUE(QFile::remove(configuration));
}

TEST_F(LaunchSequenceTest, AScriptThatCannotBeWrittenFailsTheLaunch) {
    auto tool = cli(FakeScript::exitingWith(0));
    auto m = model();
    writeFile(m->applicationDataDirectory() + "/Launches"); // a file where the folder belongs
    launchPastVersionCheck(*m);
    waitForEnd(*m);
    EXPECT_EQ(failureReason(*m), "launch");
    EXPECT_EQ(m->issue(), LaunchIssue::unexpected);
    EXPECT_EQ(m->statusText(), "Indítási hiba");
    EXPECT_TRUE(m->logText().contains("HIBA: ")) << m->logText().toStdString();
}

TEST_F(LaunchSequenceTest, StopEndsARunningScriptAndStopsTheBottle) {
    // The tool announces itself and then runs until it is ended.
    auto tool = cli(FakeScript::running("printf 'running\\n'\nexec /bin/sleep 30\n"));
    auto m = model();
    launchPastVersionCheck(*m);
    waitFor([&] { return m->logText().contains("running\n"); });
    const qsizetype stops = static_cast<qsizetype>(wineServer.invocationCount());

    m->stopBottle();
    EXPECT_FALSE(m->isRunning());
    EXPECT_EQ(m->activity().latest()->stage, LaunchStage::cancelled);
    EXPECT_EQ(m->statusText(), "Leállítás elküldve");
    waitFor([&] { return wineServer.invocationCount() == static_cast<std::size_t>(stops) + 1; });
    EXPECT_EQ(wineServer.invocations().back().arguments, std::vector<std::string>{"-k"});
    EXPECT_EQ(wineServer.invocations().back().environment.at("WINEPREFIX"), bottle.toStdString());
}

TEST_F(LaunchSequenceTest, StopStopsTheBottleTheLaunchRunsInWhateverIsSelectedNow) {
    auto tool = cli(FakeScript::running("printf 'running\\n'\nexec /bin/sleep 30\n"));
    auto m = model();
    const QString other = otherBottle();
    launchPastVersionCheck(*m);
    waitFor([&] { return m->logText().contains("running\n"); });
    selectOther(*m, other);
    const std::size_t stops = wineServer.invocationCount();

    m->stopBottle();
    waitFor([&] { return wineServer.invocationCount() == stops + 1; });
    EXPECT_EQ(wineServer.invocations().back().arguments, std::vector<std::string>{"-k"});
    EXPECT_EQ(wineServer.invocations().back().environment.at("WINEPREFIX"), bottle.toStdString());
    EXPECT_EQ(m->statusText(), "Leállítás elküldve");
}

// The probe waits while the user switches: the bottle that was probed is the one configured
// and started.
TEST_F(LaunchSequenceTest, ALaunchConfiguresAndStartsTheBottleItWasStartedWith) {
    wine.rewrite(heldProbe(steamRuns));
    auto tool = cli(FakeScript::exitingWith(0));
    auto m = model();
    const QString other = otherBottle();
    launchPastVersionCheck(*m);
    waitFor([&] { return wine.invocationCount() == 1; });
    selectOther(*m, other);
    releaseProbe();
    waitForEnd(*m);

    EXPECT_NE(configuration(), "[Bottle]\n") << "the launch's bottle was not configured";
    QFile otherConfiguration(other + "/cxbottle.conf");
    ASSERT_TRUE(otherConfiguration.open(QIODevice::ReadOnly));
    EXPECT_EQ(otherConfiguration.readAll(), "[Bottle]\n") << "the bottle selected later changed";
    ASSERT_EQ(tool.invocationCount(), 1u);
    EXPECT_EQ(prefixes(tool), std::set<std::string>{bottle.toStdString()});
    EXPECT_EQ(tool.invocations()[0].arguments[2], bottle.toStdString());
    EXPECT_EQ(tool.invocations()[0].arguments.back(), "zelvor");
    EXPECT_EQ(m->activity().latest()->stage, LaunchStage::finished);
}

// The tool's game freezes in both games' logs: every recovery, and the stop after the last
// one, are in the launch's bottle, and each recovery watches the launch's game.
TEST_F(LaunchSequenceTest, AFrozenStartIsRetriedAndStoppedInTheBottleItWasStartedWith) {
    FreezeWatchdogTiming watchdog;
    watchdog.freezeIdle = std::chrono::seconds(0);
    auto m = model(watchdog);
    const QString other = otherBottle();
    std::string freeze;
    for (const char* game : {"Euro Truck Simulator 2", "American Truck Simulator"}) {
        const std::string log = q(home.documents() / game / "game.log.txt").toStdString();
        freeze += "mkdir -p \"$(dirname '" + log + "')\"\n" +
                  "printf \"Loading\\nEnforcing 'floor_reflection' 0\\n\" > '" + log + "'\n";
    }
    // The first attempt's game starts once the user has switched.
    const std::string held = "i=0\nwhile [ ! -e '" + releaseFile() +
                             "' ] && [ $i -lt 1000 ]; do /bin/sleep 0.02; i=$((i+1)); done\n";
    auto tool = cli(FakeScript::running(held + freeze + "exec /bin/sleep 30\n"));
    launchPastVersionCheck(*m);
    waitFor([&] { return tool.invocationCount() == 1; });
    selectOther(*m, other);
    writeFile(QString::fromStdString(releaseFile()));
    waitFor([&] { return m->statusText() == "Betöltési fagyás – leállítva"; });

    EXPECT_EQ(tool.invocationCount(), 4u);
    EXPECT_EQ(prefixes(tool), std::set<std::string>{bottle.toStdString()});
    EXPECT_EQ(prefixes(wineServer), std::set<std::string>{bottle.toStdString()});
    // The first attempt's (a new graphics profile), one per recovery and the last one.
    EXPECT_EQ(wineServer.invocationCount(), 5u);
    EXPECT_EQ(failureReason(*m), "startup_freeze");
}

TEST_F(LaunchSequenceTest, StopAfterTheGameHasLoadedLeavesNoIssue) {
    // The tool prints a phrase that tells an issue while the game has not loaded, waits for
    // the test, then lets the multiplayer client report the loaded game and keeps running.
    for (const char* phrase : {"Waiting 5 seconds for steam to start up", "http error 503"}) {
        SCOPED_TRACE(phrase);
        auto m = model();
        const QString clientLog = m->multiplayerLogDirectory() + "/client_1.txt";
        writeFile(clientLog);
        const std::string release = releaseFile();
        QFile::remove(QString::fromStdString(release));
        auto tool = cli(FakeScript::running(
            std::string("printf '%s\\n' '") + phrase + "'\n" + "i=0\nwhile [ ! -e '" + release +
            "' ] && [ $i -lt 1000 ]; do /bin/sleep 0.02; i=$((i+1)); done\n"
            "printf '[client] Initializing gameplay\\n' >> '" +
            clientLog.toStdString() + "'\nexec /bin/sleep 30\n"));
        launchPastVersionCheck(*m);
        waitFor([&] { return m->logText().contains(phrase); });
        ASSERT_TRUE(m->issue().has_value()) << "the phrase tells no issue while loading";
        writeFile(QString::fromStdString(release));
        waitFor([&] { return m->statusText() == "A játék betöltött"; });
        ASSERT_EQ(m->issue(), std::nullopt);

        m->stopBottle();
        EXPECT_FALSE(m->isRunning());
        EXPECT_EQ(m->issue(), std::nullopt) << m->logText().toStdString();
    }
}

TEST_F(LaunchSequenceTest, StopDuringTheProbeLeavesNothingOfTheRunBehind) {
    wine.rewrite(heldProbe(steamRuns));
    auto tool = cli(FakeScript::exitingWith(0));
    auto m = model();
    launchPastVersionCheck(*m);
    waitFor([&] { return wine.invocationCount() == 1; });

    m->stopBottle();
    releaseProbe();
    EXPECT_FALSE(m->isRunning());
    EXPECT_EQ(m->statusText(), "Indítás megszakítva");
    EXPECT_EQ(m->activity().latest()->stage, LaunchStage::cancelled);
    EXPECT_EQ(configuration(), "[Bottle]\n") << "the stopped run rewrote the bottle";
    EXPECT_FALSE(QFileInfo::exists(
        CompatibilityProfile::restartMarker(m->applicationDataDirectory(), bottle)));
    EXPECT_TRUE(QDir(m->applicationDataDirectory() + "/Launches")
                    .entryList({"*.command"}, QDir::Files)
                    .isEmpty());
    EXPECT_EQ(tool.invocationCount(), 0u);
    EXPECT_EQ(wineServer.invocationCount(), 0u);
}

// The program quits while the launch's probe waits for winedbg: the model goes, and with it
// the probe's wine, killed and reaped, not left to run until the time-out.
TEST_F(LaunchSequenceTest, AProbeStillRunningWhenTheModelGoesIsEndedAndWaitedFor) {
    const std::string pidFile = q(home.root() / "winedbg.pid").toStdString();
    wine.rewrite(FakeScript::running("echo $$ > '" + pidFile + "'; exec /bin/sleep 600"));
    auto tool = cli(FakeScript::exitingWith(0));
    auto m = model();
    const test::QtWarnings warnings;
    launchPastVersionCheck(*m);
    pid_t probe = 0;
    waitFor([&] { return std::ifstream(pidFile) >> probe && probe > 0; });
    ASSERT_EQ(::kill(probe, 0), 0);

    m.reset();
    EXPECT_EQ(::kill(probe, 0), -1); // gone, and reaped
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(warnings.text(), "");
}

TEST_F(LaunchSequenceTest, ALateProbeResultOfAStoppedRunDoesNotReachTheNextRun) {
    // The first run's probe is held and will find a game; the second run's finds Steam.
    wine.rewrite(heldProbe(processHeader + " 00000050 9        'eurotrucks2.exe'\n", steamRuns));
    auto tool = cli(FakeScript::running("printf 'running\\n'\nexec /bin/sleep 30\n"));
    auto m = model();
    launchPastVersionCheck(*m);
    waitFor([&] { return wine.invocationCount() == 1; });
    m->stopBottle();
    launchPastVersionCheck(*m);
    waitFor([&] { return m->logText().contains("running\n"); });

    releaseProbe();
    EXPECT_TRUE(m->isRunning());
    ASSERT_TRUE(m->activity().current());
    EXPECT_NE(m->statusText(), "A játék már fut");
    EXPECT_EQ(tool.invocationCount(), 1u);
    m->stopBottle();
}

TEST_F(LaunchSequenceTest, ALaunchRequestWhileTheDecisionIsParkedChangesNothing) {
    auto tool = cli(FakeScript::exitingWith(0));
    auto m = model();
    m->launchHaulnet();
    waitFor([&] { return m->pendingCompatibility().has_value(); });
    const QUuid session = m->activity().current()->id;

    m->launchHaulnet();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m->isRunning()) << "no second version check";
    EXPECT_EQ(m->statusText(), "compat.unknown");
    EXPECT_TRUE(m->pendingCompatibility());
    ASSERT_TRUE(m->activity().current());
    EXPECT_EQ(m->activity().current()->id, session);
    EXPECT_FALSE(m->activity().latest()) << "the parked session was ended";
}

TEST_F(LaunchSequenceTest, ARestartMarkerThatCannotBeWrittenLeavesTheConfigurationAlone) {
    auto tool = cli(FakeScript::exitingWith(0));
    auto m = model();
    // A folder where the marker file belongs.
    QDir().mkpath(CompatibilityProfile::restartMarker(m->applicationDataDirectory(), bottle));
    launchPastVersionCheck(*m);
    waitForEnd(*m);
    EXPECT_EQ(failureReason(*m), "preflight");
    EXPECT_EQ(m->issue(), LaunchIssue::probe);
    EXPECT_EQ(configuration(), "[Bottle]\n")
        << "a changed configuration without its marker would keep the old Steam running";
    EXPECT_EQ(tool.invocationCount(), 0u);
}

} // namespace
} // namespace hn
