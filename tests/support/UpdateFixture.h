/*
 * Builds what an update test feeds in and records what comes back: launcher bundles on disk, the
 * archive members made from them, a feed that lists archives, and the two callback objects on the
 * program's and the user's side of a cycle. A bundle from makeBundle can go through membersOf into
 * an archive, whose address, length and signature then belong in a FeedItem for appcast. Text goes
 * into the plist and the feed unescaped, so values must hold no XML markup characters.
 * RecordingDelegate and ScriptedUser log calls in order and answer from public fields, which must
 * be set before the callback that reads them.
 */
#pragma once

#include "cli/TestArchive.h"
#include "kit/Ed25519KeyPair.h"
#include "kit/HttpsServer.h"
#include "platform/core/Updater.h"
#include "platform/update/UpdateUserDriver.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace hn::test {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, just as an empty file does.
inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Makes the parent folders first, since an output stream creates only the file, and replaces any
// earlier content. Empty `perms` mean "leave the default mode", so mode 0 cannot be asked for. The
// stream is a temporary that closes at the end of its statement, so the content is written out
// before the mode changes.
inline void writeFile(const fs::path& path, const std::string& content, fs::perms perms = {}) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    if (perms != fs::perms{})
        fs::permissions(path, perms);
}

// A small application bundle of the launcher's form: Info.plist and a program that prints
// its version, as the launcher's "--version" does.
struct BundleSpec {
    std::string identifier = "org.haulnet.test-launcher";
    // The two versions are separate plist keys, and the bundle's script echoes `shortVersion`:
    // with the defaults it prints 1.0, not 100.
    std::string version = "100";
    std::string shortVersion = "1.0";
    // Left empty, this and `publicKey` still appear in the plist, as keys with empty strings.
    std::string feedUrl{};
    std::string publicKey{};
};

// The executable's name is fixed and must stay the file name makeBundle writes under
// Contents/MacOS.
inline std::string infoPlist(const BundleSpec& spec) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleExecutable</key><string>Launcher</string>"
           "<key>CFBundleIdentifier</key><string>" +
           spec.identifier +
           "</string>"
           "<key>CFBundleVersion</key><string>" +
           spec.version +
           "</string>"
           "<key>CFBundleShortVersionString</key><string>" +
           spec.shortVersion +
           "</string>"
           "<key>SUFeedURL</key><string>" +
           spec.feedUrl +
           "</string>"
           "<key>SUPublicEDKey</key><string>" +
           spec.publicKey +
           "</string>"
           "</dict></plist>\n";
}

// Writes over the files of an earlier bundle at the same path but removes nothing else there.
// Returns `bundle` so the call can be used as a value.
inline fs::path makeBundle(const fs::path& bundle, const BundleSpec& spec) {
    writeFile(bundle / "Contents/Info.plist", infoPlist(spec));
    writeFile(bundle / "Contents/MacOS/Launcher", "#!/bin/sh\necho " + spec.shortVersion + "\n",
              fs::perms(0755));
    // The same 4096 bytes in each bundle, whatever its spec.
    writeFile(bundle / "Contents/Resources/payload.txt", std::string(4096, 'p'));
    return bundle;
}

// Every file, folder and link below `root`, named "<prefix>/<relative path>", in an order in
// which folders come before what they hold.
inline std::vector<cli::test::Member> membersOf(const fs::path& root, const std::string& prefix) {
    std::vector<cli::test::Member> members;
    // The iterator below does not yield `root` itself, so its folder entry is added by hand.
    members.push_back({prefix + "/", {}, {}, 0755, {}, AE_IFDIR});
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.push_back(entry.path());
    // Directory iteration has no set order. Paths compare element by element, so a folder sorts
    // before its contents: Contents, Contents/MacOS, Contents/MacOS/Launcher.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        const std::string name = prefix + "/" + fs::relative(path, root).string();
        // Looks at the entry itself; a plain status() would follow a link and report its target's
        // type and mode.
        const auto status = fs::symlink_status(path);
        // Keeps the nine read, write and execute bits and drops set-id and sticky bits.
        const auto mode = static_cast<mode_t>(status.permissions()) & 0777;
        if (fs::is_symlink(status))
            members.push_back({name, {}, fs::read_symlink(path).string(), 0777});
        else if (fs::is_directory(status))
            members.push_back({name + "/", {}, {}, mode, {}, AE_IFDIR});
        else
            members.push_back({name, readFile(path), {}, mode});
    }
    return members;
}

// One item of a feed.
struct FeedItem {
    std::string version{};
    std::string shortVersion{};
    std::string url{};
    // Written to the feed as given; nothing here compares it, or the signature, with the archive.
    std::size_t length = 0;
    std::string signature{};
    std::string channel{};
};

// Items keep the order of the vector. An empty vector gives a well-formed feed without items.
inline std::string appcast(const std::vector<FeedItem>& items) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                      "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                      "<channel><title>Launcher</title>";
    for (const FeedItem& item : items) {
        xml += "<item><title>Version " + item.shortVersion + "</title><sparkle:version>" +
               item.version + "</sparkle:version><sparkle:shortVersionString>" + item.shortVersion +
               "</sparkle:shortVersionString>";
        // An item without a channel gets no channel element at all, rather than an empty one.
        if (!item.channel.empty())
            xml += "<sparkle:channel>" + item.channel + "</sparkle:channel>";
        xml += "<enclosure url=\"" + item.url + "\" length=\"" + std::to_string(item.length) +
               "\" type=\"application/octet-stream\" sparkle:edSignature=\"" + item.signature +
               "\"/></item>";
    }
    return xml + "</channel></rss>\n";
}

// Adds the server's CA to the default configuration, so the authorities already there stay. PEM
// text that does not parse yields no certificates, and then nothing is added.
inline QSslConfiguration trusting(const testkit::HttpsServer& server) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(
        QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
    return ssl;
}

// The program's side of a cycle, recorded in order: each callback by name, answers as set.
class RecordingDelegate : public UpdaterDelegate {
public:
    // What mayCheck answers at once; empty means the check may go ahead.
    std::optional<UpdaterError> refusal;
    // The gate keeps its answer in `pendingAnswer` for the test to give, as one that must ask a
    // slow program first.
    bool answersLater = false;
    // Filled by mayCheck only while `answersLater` is true. The test then calls it with its own
    // answer, and `refusal` plays no part.
    CheckAnswer pendingAnswer;
    bool relaunchAllowed = true;
    QSet<QString> channels;
    QStringList calls;
    std::optional<UpdateItem> found;
    // One entry per finished cycle, empty where it ended without an error, so a cycle that reports
    // its end twice shows as two entries.
    std::vector<std::optional<UpdaterError>> finished;

    // The call is logged before the answer is given, so the order in `calls` holds even if the
    // answer leads straight to further callbacks.
    void mayCheck(CheckAnswer answer) override {
        calls << QStringLiteral("mayCheck");
        if (answersLater)
            pendingAnswer = std::move(answer);
        else
            answer(refusal);
    }
    bool mayRelaunch() override {
        calls << QStringLiteral("mayRelaunch");
        return relaunchAllowed;
    }
    QSet<QString> channelsToOffer() override {
        calls << QStringLiteral("channelsToOffer");
        return channels;
    }
    void updateFound(const UpdateItem& item) override {
        calls << QStringLiteral("updateFound");
        found = item;
    }
    void downloadStarting() override { calls << QStringLiteral("downloadStarting"); }
    void downloadFinished() override { calls << QStringLiteral("downloadFinished"); }
    void extractionStarting() override { calls << QStringLiteral("extractionStarting"); }
    void installStarting() override { calls << QStringLiteral("installStarting"); }
    void downloadCancelled() override { calls << QStringLiteral("downloadCancelled"); }
    void updateAborted(const UpdaterError&) override { calls << QStringLiteral("updateAborted"); }
    void updateCycleFinished(const std::optional<UpdaterError>& error) override {
        calls << QStringLiteral("updateCycleFinished");
        finished.push_back(error);
    }
};

// The user's side: agrees to everything unless told otherwise, and can cancel the download
// at its first progress.
class ScriptedUser : public UpdateUserDriver {
public:
    bool acceptOffer = true;
    bool acceptInstall = true;
    bool cancelAtFirstProgress = false;
    // Progress is left out, so the list does not depend on how many pieces a download arrives in.
    QStringList shown;
    // Stays -1 until the first progress report, which tells "no report" from a report of 0 bytes.
    qint64 lastReceived = -1;

    void showUpdateFound(const UpdateItem&, Reply reply) override {
        shown << QStringLiteral("found");
        reply(acceptOffer);
    }
    void showUpToDate() override { shown << QStringLiteral("upToDate"); }
    void showDownloadStarted(std::function<void()> cancel) override {
        shown << QStringLiteral("downloading");
        m_cancel = std::move(cancel);
    }
    // The amount is stored before cancelling, so after a cancel it includes the report that
    // triggered it. The exchange empties `m_cancel` before the call: a second progress report,
    // even one made from inside the cancel, finds nothing to call.
    void showDownloadProgress(qint64 received, qint64) override {
        lastReceived = received;
        if (cancelAtFirstProgress && m_cancel)
            std::exchange(m_cancel, nullptr)();
    }
    void showExtracting() override { shown << QStringLiteral("extracting"); }
    void showReadyToInstall(const UpdateItem&, Reply reply) override {
        shown << QStringLiteral("ready");
        reply(acceptInstall);
    }
    void showInstalling() override { shown << QStringLiteral("installing"); }
    // The one entry that carries the error's own text, so a test can tell refusals apart.
    void showRefusal(const UpdaterError& error) override {
        shown << QStringLiteral("refused: ") + error.description;
    }
    void showCheckFailure(CheckFailure why, const UpdaterError&) override {
        shown << (why == CheckFailure::unreachable ? QStringLiteral("check failed: unreachable")
                                                   : QStringLiteral("check failed: unreadable"));
    }
    void showFailure(const UpdaterError&) override { shown << QStringLiteral("failure"); }
    void dismiss() override { shown << QStringLiteral("dismissed"); }

private:
    std::function<void()> m_cancel;
};

} // namespace hn::test
