#pragma once

#include "engine/bottle/BottleLayout.h"
#include "engine/compat/VersionResourceBytes.h"
#include "engine/session/SessionActivity.h"
#include "kit/BuildPaths.h"
#include "kit/HttpsServer.h"
#include "support/LaunchMachineTest.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace hn::test {

// A launch machine for the whole program: a bottle with Steam and the game in it, the local
// HTTPS server with the mod, the version service and the pinned DLL, and the test build of
// haulnet-cli, which trusts exactly this server's certificate. The server listens on a port
// the system picked; the tool learns it, and the certificate's file, from its environment.
class WholeProgramTest : public LaunchMachineTest {
public:
    // Path below the mod folder -> content.
    using ModFiles = std::map<std::string, std::string>;

protected:
    // Serves `modFiles` as the mod.
    void setUpWholeProgram(const ModFiles& modFiles) {
        LaunchMachineTest::SetUp();
        makeBottle();
        makeInjector();
        serve(modFiles);
    }

    // The fake wine: the process list shows Steam running; the injector's command line runs
    // `game`, a shell body that finds the game's log folder in $GAME_LOG_DIR and, in $SEEN,
    // the file that is there once the launcher has hidden its window; everything else (reg)
    // succeeds.
    void scriptWine(const std::string& game) {
        const testkit::FakeAnswer steamRuns = {
            .standardOutput = " pid      threads  executable (all id:s are in hex)\n"
                              " 00000020 3        'services.exe'\n"
                              " 00000040 49       'steam.exe'\n"};
        testkit::FakeScript script;
        // The launcher names the debugger by its Windows path, haulnet-cli by its name.
        script.when("C:\\windows\\system32\\winedbg.exe --command info process", steamRuns);
        script.when("winedbg --command info process", steamRuns);
        script.when("explorer*",
                    {.shellBody = std::string("GAME_LOG_DIR='") + home.documents().string() +
                                  "/Euro Truck Simulator 2'\nSEEN='" + seenFile().toStdString() +
                                  "'\n" + game});
        wine.rewrite(script);
    }

    QString seenFile() const { return q(home.root() / "launcher-saw-the-load"); }

    // A model against the local server that polls quickly and whose window hiding is
    // counted and leaves the seen file.
    LauncherModelSetup wholeProgramSetup() {
        LauncherModelSetup setup =
            machineSetup(QString::fromStdString(hn::testkit::BuildPaths::cliTestHostsDir()));
        setup.environment.insert("LD_LIBRARY_PATH",
                                 QString::fromStdString(hn::testkit::BuildPaths::sdl2StandInDir()));
        setup.environment.insert("HN_TEST_HTTPS_PORT", QString::number(server.port()));
        setup.environment.insert("HN_TEST_CA_FILE",
                                 QString::fromStdString(server.caCertificatePath()));
        setup.compatibility.apiHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(
            QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
        setup.compatibilitySsl = ssl;
        setup.timing.statusInterval = std::chrono::milliseconds(50);
        setup.timing.watchdog.pollInterval = std::chrono::milliseconds(50);
        setup.desktop.hideApplication = [this] {
            ++hides;
            writeFile(seenFile(), "seen\n");
        };
        setup.desktop.unhideApplication = [this] { ++unhides; };
        return setup;
    }

    // Records each stage the play sessions of `m` pass through, once per change, in `stages`.
    void recordStages(LauncherModel& m) {
        QObject::connect(&m.activity(), &SessionActivity::currentChanged, [this, raw = &m] {
            const auto& current = raw->activity().current();
            const LaunchStage stage =
                current ? current->stage : raw->activity().latest().value().stage;
            if (stages.empty() || stages.back() != stage)
                stages.push_back(stage);
        });
    }

    // Runs one launch to its end; the bound only keeps a broken road from hanging.
    static void runToTheEnd(LauncherModel& m, std::chrono::milliseconds bound) {
        m.launchHaulnet();
        spinUntil([&] { return !m.isRunning() && !m.activity().current(); }, bound);
        ASSERT_FALSE(m.isRunning()) << m.logText().toStdString();
    }

    testkit::HttpsServer server;
    std::vector<LaunchStage> stages;
    QString gameDirectory;
    int hides = 0;
    int unhides = 0;

    void makeBottle() {
        writeFile(bottle + "/cxbottle.conf", "[Bottle]\nName = \"Steam\"\n");
        writeFile(BottleLayout::steamExecutable(bottle), "MZ steam");
        QDir().mkpath(bottle + "/drive_c/windows/system32");
        QDir().mkpath(bottle + "/dosdevices");
        std::filesystem::create_directory_symlink("../drive_c",
                                                  (bottle + "/dosdevices/c:").toStdString());
        gameDirectory = BottleLayout::automaticGameDirectory(bottle, GameKind::ets2);
        writeFile(BottleLayout::gameExecutable(gameDirectory, GameKind::ets2),
                  test::executableBytes(512, {test::VersionBlock{}}));
    }

    // The injector is a Windows program that this project does not build; haulnet-cli only
    // needs to find it beside itself and hands its path to wine.
    static void makeInjector() {
        const QString injector = QString::fromStdString(hn::testkit::BuildPaths::cliTestHostsDir() +
                                                        "/_internal/haulnet_cli/haulnet-cli.exe");
        if (!QFile::exists(injector))
            writeFile(injector, "MZ injector stand-in");
    }

    static std::string md5(const std::string& body) {
        return QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Md5)
            .toHex()
            .toStdString();
    }

    void serve(const ModFiles& modFiles) {
        std::string list = "{\"Files\":[";
        for (const auto& [name, body] : modFiles) {
            server.serveFile("/files/" + name, body);
            list += (list.back() == '[' ? "" : ",") + std::string("{\"Md5\":\"") + md5(body) +
                    "\",\"FilePath\":\"/" + name + "\"}";
        }
        server.serveFile("/files.json", list + "]}");
        server.serve("/v2/version",
                     testkit::Response::text(R"({"supported_game_version":"1.50",)"
                                             R"("supported_ats_game_version":"1.49"})"));
        server.serveFile("/test/d3dcompiler_47.dll", "test d3dcompiler_47\n");
    }
};

} // namespace hn::test
