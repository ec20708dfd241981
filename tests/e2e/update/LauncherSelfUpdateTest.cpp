/*
 * Carries out a real update on disk, with the updater controller running inside the test process.
 * Two copies of the built bundle go into a temporary folder; Info.plist edits make one the old
 * build, which gets updated, and the other the new build, which is packed, signed and offered
 * through an appcast. The edits must come before packing, because the appcast carries the size and
 * signature of the finished archive. The copies' own program is started just to ask for its
 * version, before and after the update.
 */
#include "kit/BuildPaths.h"
#include "kit/TemporaryDirectory.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/update/StandardUpdaterController.h"
#include "support/QtEventLoop.h"
#include "support/UpdateFixture.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace hn {
namespace {

using namespace hn::test;

// Replaces the text of one key's string in a generated Info.plist.
void setPlistString(const fs::path& plist, const std::string& key, const std::string& value) {
    std::string text = readFile(plist);
    // With the closing tag in the search text, a longer key that merely starts with the same
    // letters does not match.
    const std::string keyTag = "<key>" + key + "</key>";
    const auto at = text.find(keyTag);
    ASSERT_NE(at, std::string::npos) << key;
    // Takes the first string element after the key, so the key must exist and hold a string. In
    // <key>CFBundleVersion</key><string>5</string>, open lands on the 5 and close on the tag
    // behind it, and just the 5 is replaced.
    const auto open = text.find("<string>", at) + std::string("<string>").size();
    const auto close = text.find("</string>", open);
    text.replace(open, close - open, value);
    writeFile(plist, text);
}

QByteArray versionOf(const fs::path& bundle) {
    QProcess program;
    program.start(QString::fromStdString((bundle / "Contents/MacOS/HaulnetMacLauncher").string()),
                  {QStringLiteral("--version")});
    // On a timeout the returned text equals no version, so a comparison with the expected version
    // fails and prints the reason.
    if (!program.waitForFinished(60'000))
        return "did not finish";
    return program.readAllStandardOutput().trimmed();
}

// The built launcher updates a copy of itself to a signed newer build from the loopback
// server, and the copy then starts as the new version.
TEST(LauncherSelfUpdate, ACopyOfTheBuiltBundleInstallsTheNewBuildWhichThenReportsItsVersion) {
    coreApplication();
    testkit::TemporaryDirectory home;
    testkit::HttpsServer server;
    const auto key = testkit::Ed25519KeyPair::generate();
    const fs::path running = home.path() / "Applications/HaulnetMacLauncher.app";
    const fs::path release = home.path() / "release/HaulnetMacLauncher.app";
    fs::create_directories(running.parent_path());
    fs::create_directories(release.parent_path());
    // Links are copied as links, so the copy keeps the bundle's structure instead of holding the
    // linked files twice.
    fs::copy(hn::testkit::BuildPaths::bundleDir(), running,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::copy(hn::testkit::BuildPaths::bundleDir(), release,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The port and the key pair are new in each run, so the feed address and public key have to be
    // written into the copy before the controller starts.
    setPlistString(running / "Contents/Info.plist", "SUFeedURL", server.url("/appcast.xml"));
    setPlistString(running / "Contents/Info.plist", "SUPublicEDKey", key.publicKeyBase64());
    setPlistString(running / "Contents/Info.plist", "CFBundleVersion", "1");
    setPlistString(release / "Contents/Info.plist", "CFBundleVersion", "2");
    setPlistString(release / "Contents/Info.plist", "CFBundleShortVersionString", "9.8.7");
    // Shows that the copy does not already report the target version, without which the same check
    // after the update would prove nothing.
    ASSERT_NE(versionOf(running), QByteArray("9.8.7 (2)"));

    const std::string archive = cli::test::packArchive(membersOf(release, "HaulnetMacLauncher.app"),
                                                       cli::test::Packing::tarGz);
    server.serveFile("/HaulnetMacLauncher-9.8.7.tar.gz", archive);
    server.serveFile("/appcast.xml",
                     appcast({{"2", "9.8.7", server.url("/HaulnetMacLauncher-9.8.7.tar.gz"),
                               archive.size(), key.signBase64(archive)}}));

    MemoryUserDefaults defaults;
    RecordingDelegate delegate;
    QStringList relaunched;
    StandardUpdaterSetup setup;
    setup.bundlePath = QString::fromStdString(running.string());
    setup.ssl = trusting(server);
    setup.defaults = &defaults;
    // Relaunching is just recorded; the test starts the updated program itself through versionOf.
    setup.relaunch = [&](const QString& bundle) { relaunched << bundle; };
    StandardUpdaterController controller(delegate, std::make_unique<ScriptedUser>(), setup);
    controller.startUpdater();
    controller.checkForUpdates();
    ASSERT_TRUE(spinUntil([&] { return !delegate.finished.empty(); }, std::chrono::minutes(2)));

    EXPECT_EQ(delegate.finished.front(), std::nullopt);
    EXPECT_EQ(relaunched, QStringList{QString::fromStdString(running.string())});
    EXPECT_EQ(versionOf(running), QByteArray("9.8.7 (2)"));
    EXPECT_TRUE(fs::exists(running / "Contents/Resources/CLI/haulnet-cli"));
}

} // namespace
} // namespace hn
