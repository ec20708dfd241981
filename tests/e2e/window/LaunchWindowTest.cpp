// The whole window over the real launcher model: a click on the games page's
// launch button runs a real launch to its end (the real script in a real
// pseudo-terminal, the test build of haulnet-cli against the local HTTPS
// server, a fake wine that "starts" the game), and the console page then
// shows what the launch printed.
#include "engine/bottle/BottleLayout.h"
#include "engine/compat/VersionResourceBytes.h"
#include "engine/model/LauncherModel.h"
#include "engine/session/SessionActivity.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"
#include "platform/core/FakeMicrophoneAccess.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/gui/FakeAppShell.h"
#include "platform/gui/FakeWorkspace.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/LauncherApp.h"
#include "ui/viewmodels/LauncherModelShell.h"
#include "ui/viewmodels/NotificationCenter.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/games/LauncherGamesModel.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace hn {
namespace {

using testkit::FakeProgram;
using testkit::FakeScript;
using testkit::Response;
namespace fs = std::filesystem;

QApplication& application() {
    static int argc = 1;
    static char name[] = "hn_e2e_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return new QApplication(argc, argv);
    }();
    return *app;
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

// Runs the event loop until `done` holds; the deadline only keeps a broken
// road from hanging the suite.
template <typename Done> bool waitUntil(Done done, int milliseconds = 60000) {
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// The first item below `root` in the visual tree that `matches`.
template <typename Match> QQuickItem* findItem(QQuickItem* root, Match matches) {
    for (QQuickItem* child : root->childItems()) {
        if (matches(child))
            return child;
        if (QQuickItem* found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

class LaunchWindowTest : public ::testing::Test {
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
        serve();
        scriptWine();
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
        const QString game = BottleLayout::automaticGameDirectory(bottle, GameKind::ets2);
        writeFile(BottleLayout::gameExecutable(game, GameKind::ets2),
                  test::executableBytes(512, {test::VersionBlock{}}));
        const QString injector =
            QStringLiteral(HN_E2E_CLI_DIRECTORY "/_internal/haulnet_cli/haulnet-cli.exe");
        if (!QFile::exists(injector))
            writeFile(injector, "MZ injector stand-in");
    }

    void serve() {
        const std::string mod = "the multiplayer mod\n";
        const std::string md5 =
            QCryptographicHash::hash(QByteArray::fromStdString(mod), QCryptographicHash::Md5)
                .toHex()
                .toStdString();
        server.serveFile("/files/haulnet.scs", mod);
        server.serveFile("/files.json",
                         R"({"Files":[{"Md5":")" + md5 + R"(","FilePath":"/haulnet.scs"}]})");
        server.serve("/v2/version", Response::text(R"({"supported_game_version":"1.50",)"
                                                   R"("supported_ats_game_version":"1.49"})"));
        server.serveFile("/test/d3dcompiler_47.dll", "test d3dcompiler_47\n");
        QFile ca(QStringLiteral(HN_E2E_CA_FILE));
        ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
        ca.write(QByteArray::fromStdString(server.caCertificatePem()));
    }

    // Steam shows as running; the game loads, prints, and closes once the
    // launcher has hidden the window for it.
    void scriptWine() {
        FakeScript script;
        script.when("winedbg*", {.standardOutput = " pid      threads  executable\n"
                                                   " 00000040 49       'steam.exe'\n"});
        script.when("explorer*",
                    {.shellBody = "mkdir -p '" + home.documents().string() +
                                  "/Euro Truck Simulator 2'\n"
                                  "printf 'Map loaded\\n' > '" +
                                  home.documents().string() +
                                  "/Euro Truck Simulator 2/game.log.txt'\n"
                                  "printf 'the window launched me\\n'\n"
                                  "i=0; while [ ! -e '" +
                                  seen().toStdString() +
                                  "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"});
        wine.rewrite(script);
    }

    QString seen() const { return q(home.root() / "hidden"); }

    LauncherModelSetup setup() {
        LauncherModelSetup s;
        s.paths = paths;
        s.bundle = Bundle(q(home.root() / "none.app"));
        s.cliDirectory = QStringLiteral(HN_E2E_CLI_DIRECTORY);
        s.microphone = &microphone;
        s.environment = QProcessEnvironment();
        for (const auto& [key, value] : home.fullEnvironment())
            s.environment.insert(QString::fromStdString(key), QString::fromStdString(value));
        s.environment.insert("LD_LIBRARY_PATH", HN_E2E_SDL2_DIRECTORY);
        s.compatibility.apiHost = QStringLiteral("127.0.0.1:%1").arg(HN_E2E_HTTPS_PORT);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(
            QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
        s.compatibilitySsl = ssl;
        s.timing.statusInterval = std::chrono::milliseconds(50);
        s.timing.watchdog.pollInterval = std::chrono::milliseconds(50);
        s.desktop.hideApplication = [this] { writeFile(seen(), "hidden\n"); };
        s.desktop.unhideApplication = [] {};
        return s;
    }

    testkit::TemporaryHome home;
    testkit::HttpsServer server{HN_E2E_HTTPS_PORT};
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>(QVariantMap{
        {QStringLiteral("setupCompletedVersion"), 1}, {QStringLiteral("hideOnGameLaunch"), true}});
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::authorized};
    FakeProgram wine = home.fakeProgram("wine");
    FakeProgram wineServer = home.fakeProgram("wineserver", FakeScript::exitingWith(0));
    FakeProgram sleeper = home.fakeProgram("sleep", FakeScript::exitingWith(0));
    PlatformPaths paths;
    QString bottle;
};

TEST_F(LaunchWindowTest, ClickOnLaunchRunsTheLaunchAndTheConsoleShowsIt) {
    LauncherModel model(setup());
    LauncherModelShell shellModel(model);
    LauncherGamesModel gamesModel(model);
    FakeAppShell appShell;
    FakeWorkspace workspace;
    NotificationCenter center;
    LauncherApp app({
        .model = shellModel,
        .shell = appShell,
        .defaults = *defaults,
        .microphone = GamesViews::statusReader(microphone),
        .center = center,
        .games = gamesModel,
        .microphoneAccess = microphone,
        .workspace = workspace,
    });
    ASSERT_TRUE(app.showMainWindow());
    auto* window = qobject_cast<QQuickWindow*>(app.engine()->rootObjects().constFirst());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(model.isReady()) << model.statusText().toStdString();

    QQuickItem* button = findItem(window->contentItem(), [](QQuickItem* item) {
        return item->objectName() == QLatin1String("launchButton");
    });
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(model.isRunning()) << "the click started no launch";
    EXPECT_FALSE(button->isEnabled()) << "a running launch holds the button";

    ASSERT_TRUE(waitUntil([&] { return !model.isRunning() && !model.activity().current(); }))
        << model.logText().toStdString();
    ASSERT_TRUE(model.activity().latest());
    EXPECT_EQ(model.activity().latest()->stage, LaunchStage::finished)
        << model.logText().toStdString();
    EXPECT_TRUE(button->isEnabled());

    app.window()->setPage(LauncherPage::console);
    QCoreApplication::processEvents();
    QQuickItem* console = findItem(window->contentItem(), [](QQuickItem* item) {
        return item->isVisible() && qstrcmp(item->metaObject()->className(), "QQuickTextEdit") == 0;
    });
    ASSERT_NE(console, nullptr);
    const QString shown = console->property("text").toString();
    EXPECT_TRUE(shown.contains(QStringLiteral("the window launched me\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Starting game\n"))) << shown.toStdString();
}

} // namespace
} // namespace hn
