// The rendered script, run for real: zsh on our pseudo-terminal, with a fake haulnet-cli,
// a fake wineserver and a fake sleep (so the cold start's 8 seconds pass at once).
#include "engine/launch/ConsoleDecoder.h"
#include "engine/launch/LaunchEnvironment.h"
#include "engine/launch/LaunchFiles.h"
#include "engine/launch/LaunchScript.h"
#include "kit/TemporaryHome.h"
#include "platform/core/PtyProcess.h"
#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace hn {
namespace {

using testkit::FakeAnswer;
using testkit::FakeProgram;
using testkit::FakeScript;

QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

struct Finished {
    QString console;
    std::optional<int> status;
};

class LaunchScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::coreApplication();
        bottle = q(home.home()) + "/Bottles/Steam's \"Bottle\" $1";
        data = q(home.dataHome()) + "/Haulnet Mac Launcher";
        cliFolder = q(home.root()) + "/App.app/Contents/Resources/CLI";
        QDir().mkpath(bottle);
        QDir().mkpath(cliFolder);
        marker = data + "/Profiles/abc.restart-required";
        QDir().mkpath(data + "/Profiles");
        QFile m(marker);
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("pending\n");
    }

    FakeProgram cli(FakeScript script) {
        return FakeProgram::write(cliFolder.toStdString(), "haulnet-cli", std::move(script));
    }

    LaunchEnvironment::Inputs environmentInputs() const {
        LaunchEnvironment::Inputs in;
        in.home = q(home.home());
        in.userName = "ann";
        in.winePath = q(home.binFolder() / "wine");
        in.wineServerPath = q(wineServer.path());
        in.bottlePath = bottle;
        in.cliDirectory = cliFolder;
        in.applicationDataDirectory = data;
        return in;
    }

    Finished run(BottleLaunchMode mode) {
        const LaunchFiles files(data, QUuid::createUuid());
        LaunchScript::Inputs in;
        in.mode = mode;
        in.bottle = bottle;
        in.wineServer = q(wineServer.path());
        in.directory = cliFolder;
        in.cli = cliFolder + "/haulnet-cli";
        in.arguments = arguments.value_or(QStringList{"ets2", "--game-dir", bottle, ""});
        in.environment = LaunchEnvironment::scriptVariables(environmentInputs());
        if (!toolSearchFolder.isEmpty())
            in.environment["PATH"] = toolSearchFolder + ":" + in.environment["PATH"];
        in.statusPath = files.statusPath();
        in.restartMarkerPath = marker;
        files.writeScript(LaunchScript::render(in));

        QProcessEnvironment launcher;
        for (const auto& [key, value] : home.fullEnvironment())
            launcher.insert(QString::fromStdString(key), QString::fromStdString(value));
        PtyProcess process;
        process.setEnvironment(LaunchEnvironment::scriptProcessEnvironment(launcher));
        ConsoleDecoder decoder;
        Finished result;
        bool ended = false;
        QObject::connect(&process, &PtyProcess::outputReceived,
                         [&](const QByteArray& b) { result.console += decoder.decode(b); });
        QObject::connect(&process, &PtyProcess::finished, [&] { ended = true; });
        EXPECT_TRUE(process.start("/bin/zsh", {files.scriptPath()}))
            << process.errorString().toStdString();
        EXPECT_TRUE(test::spinUntil([&] { return ended; }));
        result.console += decoder.finish();
        result.status = files.readStatus();
        return result;
    }

    testkit::TemporaryHome home;
    QString bottle, data, cliFolder, marker;
    std::optional<QStringList> arguments;
    QString toolSearchFolder; // put first on the tool's PATH
    FakeProgram sleeper = home.fakeProgram("sleep");
    FakeProgram wineServer = home.fakeProgram("wineserver", FakeScript::exitingWith(0));
};

TEST_F(LaunchScriptRunTest, ColdStartStopsTheBottleAndRunsTheToolWithItsVariables) {
    auto tool = cli(FakeScript{
        .answer = {.standardOutput = "Updating mod files\nStarting game\n", .exitStatus = 5}});
    const Finished f = run(BottleLaunchMode::coldStart);

    EXPECT_EQ(f.status, 5); // the tool's status, through the exit trap
    ASSERT_EQ(wineServer.invocationCount(), 1u);
    const auto stop = wineServer.invocations()[0];
    EXPECT_EQ(stop.arguments, std::vector<std::string>{"-k"});
    EXPECT_EQ(stop.environment.at("WINEPREFIX"), bottle.toStdString());
    EXPECT_EQ(stop.environment.at("CX_BOTTLE"), bottle.toStdString());
    ASSERT_EQ(sleeper.invocationCount(), 1u);
    EXPECT_EQ(sleeper.invocations()[0].arguments, std::vector<std::string>{"8"});
    EXPECT_FALSE(QFile::exists(marker));

    ASSERT_EQ(tool.invocationCount(), 1u);
    const auto call = tool.invocations()[0];
    EXPECT_EQ(call.arguments,
              (std::vector<std::string>{"ets2", "--game-dir", bottle.toStdString(), ""}));
    EXPECT_EQ(call.workingDirectory, QDir(cliFolder).canonicalPath().toStdString());
    const auto variables = LaunchEnvironment::scriptVariables(environmentInputs());
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        EXPECT_EQ(call.environment.at(it.key().toStdString()), it.value().toStdString())
            << it.key().toStdString();
    EXPECT_EQ(call.environment.at("TERM"), "xterm-256color");
    EXPECT_EQ(call.environment.at("TERM_PROGRAM"), "HaulnetMacLauncher");
    EXPECT_EQ(call.environment.at("HOME"), home.home().string()); // the rest is inherited

    // One line end per line, although the terminal sent CR LF.
    EXPECT_TRUE(f.console.contains("Updating mod files\nStarting game\n"))
        << f.console.toStdString();
}

TEST_F(LaunchScriptRunTest, ReusingSteamTouchesNeitherTheBottleNorTheMarker) {
    auto tool = cli(FakeScript::exitingWith(0));
    const Finished f = run(BottleLaunchMode::reuseSteam);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(wineServer.invocationCount(), 0u);
    EXPECT_EQ(sleeper.invocationCount(), 0u);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(tool.invocationCount(), 1u);
}

// wineserver -k exits 1 when no server runs in the prefix, which a cold start of a stopped
// bottle meets whenever the probe's own server has already gone; any other failure of the
// stop still ends the script with 1 before the tool can start the game.
TEST_F(LaunchScriptRunTest, OnlyAStopWithoutARunningServerLetsTheScriptGoOn) {
    const struct {
        const char* name;
        FakeScript stop;
        bool goesOn;
    } cases[] = {
        {"noServerRunning", FakeScript::exitingWith(1), true},
        {"statusTwo", FakeScript::exitingWith(2), false},
        {"cannotRun", FakeScript::exitingWith(126), false},
        {"killedBySignal", FakeScript::running("kill -TERM $$"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile m(marker);
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.close();
        wineServer.rewrite(c.stop);
        wineServer.clearInvocations();
        auto tool = cli(FakeScript::exitingWith(0));
        const Finished f = run(BottleLaunchMode::recovery);
        EXPECT_EQ(wineServer.invocationCount(), 1u);
        EXPECT_EQ(f.status, c.goesOn ? 0 : 1);
        EXPECT_EQ(tool.invocationCount(), c.goesOn ? 1u : 0u);
        EXPECT_EQ(QFile::exists(marker), !c.goesOn);
    }
}

// env takes every word with a "=" in it for an assignment, wherever the "=" stands, and runs
// the first word without one: under a folder such as "Apps=Old" the tool's path or
// wineserver's would become one more variable, and the next word ("-w", "-k") would run from
// PATH instead. Each program must run as itself, whatever its path holds.
TEST_F(LaunchScriptRunTest, AProgramPathHoldingAnEqualsSignRunsThatProgramAndNothingFromPath) {
    cliFolder = q(home.root()) + "/Apps=Old/App.app/Contents/Resources/CLI";
    QDir().mkpath(cliFolder);
    wineServer = FakeProgram::write(home.root() / "Cross=Over" / "bin", "wineserver",
                                    FakeScript::exitingWith(0));
    arguments = QStringList{"-w", "start", "zelvor"};
    toolSearchFolder = q(home.binFolder()); // the launcher's PATH has it first already
    const FakeProgram planted[] = {home.fakeProgram("-w"), home.fakeProgram("-k")};
    auto tool = cli(FakeScript::exitingWith(0));

    const Finished f = run(BottleLaunchMode::coldStart);

    for (const FakeProgram& program : planted)
        EXPECT_EQ(program.invocationCount(), 0u) << program.path();
    EXPECT_EQ(wineServer.invocationCount(), 1u);
    ASSERT_EQ(tool.invocationCount(), 1u) << f.console.toStdString();
    EXPECT_EQ(tool.invocations()[0].arguments, (std::vector<std::string>{"-w", "start", "zelvor"}));
    EXPECT_EQ(f.status, 0);
}

} // namespace
} // namespace hn
