#pragma once

#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "kit/FakeProgram.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryDirectory.h"
#include "platform/core/UserDefaults.h"
#include "platform/update/StandardUpdaterSetup.h"
#include "services/updates/UpdateConfiguration.h"
#include "ui/app/LauncherUpdater.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThreadPool>
#include <filesystem>
#include <fstream>
#include <optional>

namespace hn::test {

// The real window and updater on the update page, against a local HTTPS feed with nothing
// newer in it, with a bottle whose Wine is not running yet: the bottle's winedbg, which the
// updater asks whether the game runs, answers only once `release()` is there, as a first
// winedbg in a cold bottle takes seconds.
class ColdBottleUpdateWindow {
public:
    ColdBottleUpdateWindow() {
        namespace fs = std::filesystem;
        uiTestApp();
        L10n::setDefaultBundle(Bundle(QString::fromStdString(testkit::BuildPaths::bundleDir())));
        UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("en"));
        server.serve("/appcast.xml", testkit::Response::text(emptyFeed()));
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

        // CrossOver's wine lists the bottle's processes once it is let.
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
    }

    ~ColdBottleUpdateWindow() {
        std::ofstream(release()) << "go";
        driver.endProgram();
        QThreadPool::globalInstance()->waitForDone();
        L10n::setDefaultBundle(std::nullopt);
    }

    // Shows the window on the update page; false when it did not come up.
    bool open() {
        if (!driver.open())
            return false;
        driver.shell().setPage(LauncherPage::updates);
        driver.modelReports();
        return true;
    }

    // Once there, winedbg answers.
    std::filesystem::path release() const { return folder.path() / "release-winedbg"; }
    // What the update page says of the check.
    QString phase() const {
        return driver.named(QStringLiteral("updatePhase"))->property("text").toString();
    }

    testkit::TemporaryDirectory folder{"hn-update-check"};
    testkit::HttpsServer server;
    std::optional<testkit::FakeProgram> wine;
    MainWindowDriver driver;

private:
    static QString q(const std::filesystem::path& path) {
        return QString::fromStdString(path.string());
    }
    static QString key() { return QString::fromLatin1(QByteArray(32, 'k').toBase64()); }
    // A feed with nothing in it: whatever runs is the newest.
    static std::string emptyFeed() {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
               "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
               "sparkle\"><channel><title>Launcher</title></channel></rss>\n";
    }
    static void writeFile(const std::filesystem::path& path, const std::string& text,
                          std::filesystem::perms perms = {}) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        if (perms != std::filesystem::perms{})
            std::filesystem::permissions(path, perms);
    }
};

} // namespace hn::test
