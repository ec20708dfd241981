// "Check now" on the update page, with a bottle whose Wine is not running yet: the updater
// asks the bottle whether the game runs, and a first winedbg in a cold bottle takes seconds.
#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "kit/FakeProgram.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryDirectory.h"
#include "platform/core/UserDefaults.h"
#include "platform/update/StandardUpdaterSetup.h"
#include "services/updates/UpdateConfiguration.h"
#include "support/QtEventLoop.h"
#include "ui/app/LauncherUpdater.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace hn {
namespace {

namespace fs = std::filesystem;
using test::MainWindowDriver;

void writeFile(const fs::path& path, const std::string& text, fs::perms perms = {}) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (perms != fs::perms{})
        fs::permissions(path, perms);
}

// A feed with nothing in it: whatever runs is the newest.
const std::string emptyFeed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                              "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
                              "sparkle\"><channel><title>Launcher</title></channel></rss>\n";

class UpdateCheckWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        L10n::setDefaultBundle(Bundle(QString::fromStdString(testkit::BuildPaths::bundleDir())));
        UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("en"));
        server.serve("/appcast.xml", testkit::Response::text(emptyFeed));
        const fs::path app = folder.path() / "Launcher.app";
        writeFile(app / "Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleExecutable</key><string>Launcher</string>"
                  "<key>CFBundleIdentifier</key><string>org.haulnet.test-launcher</string>"
                  "<key>CFBundleVersion</key><string>100</string>"
                  "<key>CFBundleShortVersionString</key><string>1.0</string>"
                  "<key>SUFeedURL</key><string>" +
                      server.url("/appcast.xml") + "</string><key>SUPublicEDKey</key><string>" +
                      key().toStdString() + "</string></dict></plist>\n");
        writeFile(app / "Contents/MacOS/Launcher", "#!/bin/sh\necho 1.0\n", fs::perms(0755));

        // CrossOver's wine lists the bottle's processes once the test lets it.
        writeFile(folder.path() / "processes.txt",
                  " pid      threads  executable (all id:s are in hex)\r\n"
                  "00000020 41       'C:\\Steam\\Steam.exe'\r\n");
        wine = testkit::FakeProgram::write(
            folder.path() / "bin", "wine",
            testkit::FakeScript::running("while [ ! -e '" + release().string() +
                                         "' ]; do sleep 0.05; done; cat '" +
                                         (folder.path() / "processes.txt").string() + "'"));
        fs::create_directories(folder.path() / "Bottles/Steam");
        fs::create_directories(folder.path() / "tmp");
        driver.updateEngine = std::make_shared<ScriptedEngineState>();
        driver.updateEngine->bottle = q(folder.path() / "Bottles/Steam");
        driver.updateEngine->wine = q(wine->path());

        StandardUpdaterSetup setup;
        setup.bundlePath = q(app);
        setup.defaults = &driver.defaults;
        setup.ssl = QSslConfiguration::defaultConfiguration();
        setup.ssl.addCaCertificates(
            QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
        AppUpdates::Options options;
        options.info = QVariantMap{
            {UpdateConfiguration::feedUrlKey, QString::fromStdString(server.url("/appcast.xml"))},
            {UpdateConfiguration::publicKeyKey, key()}};
        options.bundle = Bundle(q(app));
        options.backupRoot = q(folder.path() / "Backups");
        options.temporaryFolder = q(folder.path() / "tmp");
        options.controllers = [setup](UpdaterDelegate& delegate) {
            return LauncherUpdater::makeController(delegate, setup);
        };
        driver.updates = std::move(options);
        ASSERT_TRUE(driver.open());
        driver.shell().setPage(LauncherPage::updates);
        driver.modelReports();
    }

    ~UpdateCheckWindowTest() override {
        std::ofstream(release()) << "go";
        driver.endProgram();
        QThreadPool::globalInstance()->waitForDone();
        L10n::setDefaultBundle(std::nullopt);
    }

    static QString q(const fs::path& path) { return QString::fromStdString(path.string()); }
    static QString key() { return QString::fromLatin1(QByteArray(32, 'k').toBase64()); }
    fs::path release() const { return folder.path() / "release-winedbg"; }
    QString phase() const {
        return driver.named(QStringLiteral("updatePhase"))->property("text").toString();
    }

    testkit::TemporaryDirectory folder{"hn-update-check"};
    testkit::HttpsServer server;
    std::optional<testkit::FakeProgram> wine;
    MainWindowDriver driver;
};

TEST_F(UpdateCheckWindowTest, CheckNowWithAColdBottleShowsTheCheckWhileTheWindowAnswersThenItsEnd) {
    QQuickItem* checkNow = driver.named(QStringLiteral("checkNow"));
    ASSERT_NE(checkNow, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return checkNow->isEnabled(); }));
    driver.click(checkNow);

    // winedbg is still at work, and the window goes on: its timers fire, and it shows that
    // the check runs.
    ASSERT_TRUE(test::spinUntil([this] { return wine->invocationCount() == 1; }));
    bool ticked = false;
    QTimer::singleShot(10, [&ticked] { ticked = true; });
    ASSERT_TRUE(test::spinUntil([&] { return ticked; }));
    EXPECT_EQ(phase().toStdString(), "Checking for updates…");
    EXPECT_NE(driver.named(QStringLiteral("updateSpinner")), nullptr);
    EXPECT_EQ(server.requestCount("/appcast.xml"), 0u);

    // winedbg answers: the check goes on to the feed, which has nothing newer.
    std::ofstream(release()) << "go";
    ASSERT_TRUE(test::spinUntil([this] {
        return phase() == QStringLiteral("Update check finished");
    })) << phase().toStdString();
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1u);
    EXPECT_EQ(driver.named(QStringLiteral("updateSpinner")), nullptr);
}

// A check that could not be made says so on the page, and why, as the updater's window says
// it; "The update did not finish" is for an update that was found and failed.
TEST_F(UpdateCheckWindowTest, ACheckThatCouldNotReadTheFeedSaysSoAndWhyOnThePage) {
    const struct {
        const char* what;
        testkit::Response feed;
        const char* why;
    } cases[] = {
        {"no feed at its address", testkit::Response::text("gone", 404),
         "the update server could not be reached"},
        {"no feed in what came", testkit::Response::text("<html>maintenance</html>"),
         "cannot be read"},
    };
    std::ofstream(release()) << "go";
    QQuickItem* checkNow = driver.named(QStringLiteral("checkNow"));
    ASSERT_NE(checkNow, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.serve("/appcast.xml", c.feed);
        ASSERT_TRUE(test::spinUntil([&] { return checkNow->isEnabled(); }));
        driver.click(checkNow);
        ASSERT_TRUE(test::spinUntil([&] { return phase().contains(QLatin1String(c.why)); }))
            << phase().toStdString();
        EXPECT_TRUE(phase().startsWith(QStringLiteral("Could not check for updates")));
        EXPECT_FALSE(phase().contains(QStringLiteral("did not finish")));
    }
}

} // namespace
} // namespace hn
