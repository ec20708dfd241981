/*
 * Runs perform_self_update against a local HTTPS server and a temporary tool folder, then judges
 * it by the message, the log, the requests made and the files left behind. The fixture installs an
 * old release, and a test publishes a tag, an archive and perhaps a signature before it calls the
 * update. The fixture's key signs good releases, and its public half is what the settings hold.
 * Tests that loop over rows must reset the state they share, since server, log and tool folder
 * live as long as the fixture.
 */
#include "selfupdate/SelfUpdate.h"

#include "archive/SafeArchive.h"
#include "cli/CliTestSupport.h"
#include "cli/FinishedWithoutWaiting.h"
#include "cli/TestArchive.h"
#include "core/FatalError.h"
#include "flow/VersionString.h"
#include "kit/Ed25519KeyPair.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

using test::Member;

std::string tarXz(const std::vector<Member>& members) {
    return test::packArchive(members, test::Packing::tarXz);
}

// The tool's folder as installed, and the code-hosting host on the local test server.
class SelfUpdateTest : public ::testing::Test {
protected:
    // The code host is the test server's loopback address with its own port, so release URLs lead
    // there. The server's certificate comes from its own CA, which has to be added before HTTPS
    // requests can succeed.
    SelfUpdateTest()
        : tables({{"HOME", "/home/u"}}, (tool.path() / "_internal/haulnet_cli").string(),
                 Hosts{.codeHost = "127.0.0.1:" + std::to_string(server.port())}) {
        tables.net.extraCaFile = server.caCertificatePath();
        installOldRelease();
        settings.publicKeyBase64 = key.publicKeyBase64();
    }

    // The tool's folder as installed before each update: the program, and release 1.2.3 with
    // one data file in `_internal`.
    void installOldRelease() {
        // Empties the folder first, so that a file left by an earlier row cannot show up in a
        // later toolFiles() listing.
        for (const auto& entry : fs::directory_iterator(tool.path())) {
            fs::remove_all(entry.path());
        }
        tool.writeFile("haulnet-cli", "old program");
        tool.writeFile("_internal/RELEASE", "1.2.3\n");
        tool.writeFile("_internal/haulnet_cli/proton.json", "old");
    }

    // Serves the tag, the archive under the path built from that tag, and the signature beside it
    // with ".sig" added. For tag 1.3.0 the archive's name is haulnet-cli-1.3.0.tar.xz. An empty
    // signature means that none is served; one served earlier under the same path stays until
    // unserve() takes it away.
    void publish(const std::string& tag, const std::string& archive, const std::string& signature) {
        server.serveFile("/haulnet-cli/haulnet-cli/raw/master/RELEASE", tag + "\n");
        const std::string path =
            "/haulnet-cli/haulnet-cli/releases/download/" + tag + "/haulnet-cli-" + tag + ".tar.xz";
        server.serveFile(path, archive);
        if (!signature.empty()) {
            server.serveFile(path + ".sig", signature);
        }
    }
    // Turns the outcome into one string: the error's text, or "(updated)" when nothing was thrown.
    // An update that found nothing newer also returns normally, so callers tell the two apart by
    // the log.
    std::string update() {
        Context context = tables.context();
        try {
            perform_self_update(context, settings);
        } catch (const FatalError& error) {
            return error.what();
        }
        return "(updated)";
    }
    // Lists folders as well as files, relative to the tool's folder. The result is sorted because
    // directory iteration has no fixed order, and the tests compare whole lists.
    std::vector<std::string> toolFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(tool.path())) {
            files.push_back(fs::relative(entry.path(), tool.path()).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Members are built in this order, and the initializer of tables uses the server's port and
    // the tool's path. Moving tables above either of them would read an object that does not exist
    // yet.
    testkit::HttpsServer server;
    testkit::TemporaryDirectory tool{"hn-tool"};
    testkit::Ed25519KeyPair key = testkit::Ed25519KeyPair::generate();
    test::Tables tables;
    SelfUpdateSettings settings;
    test::LogCapture log;
};

TEST_F(SelfUpdateTest, SameTagChangesNothing) {
    // The archive is unusable and unsigned, so this passes only if the update stops after the tag.
    // The single request counted below is the one for the tag.
    publish("1.2.3", "not even an archive", "");
    EXPECT_EQ(update(), "(updated)");
    EXPECT_TRUE(log.contains("** INFO **  Already up-to-date."));
    EXPECT_EQ(server.requestCount(), 1u);
}

// Versions compare by their numbers. A release that is not newer than the installed one is
// never downloaded, so an older signed archive replayed under its own tag cannot take the
// tool back; a tag that is no version cannot be told newer and is refused as well.
TEST_F(SelfUpdateTest, OnlyANewerReleaseIsInstalled) {
    const std::string upToDate = "(up to date)";
    struct Row {
        const char* installed;
        const char* latest;
        std::string outcome; // "(updated)", upToDate, or the start of the refusal
    };
    // A refusal is given only by its beginning. Rows such as 1.9 to 1.10 and 2.0 to 1.99.99 would
    // come out wrong if versions were compared as text or by their last number.
    const Row rows[] = {
        {"1.2.3", "1.3.0", "(updated)"},
        {"1.9", "1.10", "(updated)"},
        {"1.2.9", "1.2.10", "(updated)"},
        {"v1.2.3", "1.2.4", "(updated)"},
        {"1.2.3", "1.2.3", upToDate},
        {"1.2", "1.2.0", upToDate},
        {"1.2.3", "v1.2.3", upToDate},
        {"1.2.3", "1.2.2", "The latest release 1.2.2 is older than the installed 1.2.3;"},
        {"1.10", "1.9", "The latest release 1.9 is older than the installed 1.10;"},
        {"2.0", "1.99.99", "The latest release 1.99.99 is older than the installed 2.0;"},
        {"1.2.3", "1.3.0-beta1", "The latest release tag \"1.3.0-beta1\" is not a version"},
        {"1.2.3", "latest", "The latest release tag \"latest\" is not a version"},
        {"dev build", "1.3.0", "The installed RELEASE file holds \"dev build\", which is not"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.installed) + " -> " + row.latest);
        // Requests and log lines pile up over the fixture's life. Without a reset, the count of
        // one request and the search for "Already up-to-date." would see earlier rows.
        server.clearRequests();
        log.clear();
        const std::string installed = std::string(row.installed) + "\n";
        const std::string latest = std::string(row.latest) + "\n";
        tool.writeFile("_internal/RELEASE", installed);
        // The archive's RELEASE holds the row's own tag, so the file found in the tool's folder
        // afterwards shows whether this archive was installed. It is signed properly even in rows
        // that must be refused, which leaves the version as the reason for the refusal.
        const std::string archive =
            tarXz({{"haulnet-cli-" + std::string(row.latest) + "/_internal/RELEASE", latest}});
        publish(row.latest, archive, key.signBase64(archive));

        std::string result = update();
        // Both good outcomes return "(updated)"; the log line separates a finished update from one
        // that had nothing to do.
        if (result == "(updated)" && log.contains("** INFO **  Already up-to-date.")) {
            result = upToDate;
        }
        // Cuts the result to the length of the expected text. A result shorter than that is kept
        // whole by substr and then fails the comparison.
        EXPECT_EQ(result.substr(0, row.outcome.size()), row.outcome) << result;
        const bool installs = row.outcome == "(updated)";
        EXPECT_EQ(test::readFile(tool.path() / "_internal/RELEASE"), installs ? latest : installed);
        if (!installs) {
            EXPECT_EQ(server.requestCount(), 1u); // the tag only, no archive
        }
    }
}

TEST_F(SelfUpdateTest, SignedReleaseReplacesTheInstalledFiles) {
    // The archive carries no haulnet-cli program, and tool.sh comes with mode 04755, which is
    // set-uid plus rwxr-xr-x.
    const std::string archive =
        tarXz({{"haulnet-cli-1.3.0/_internal/RELEASE", "1.3.0\n"},
               {"haulnet-cli-1.3.0/_internal/haulnet_cli/proton.json", "new"},
               {"haulnet-cli-1.3.0/_internal/haulnet_cli/sub/tool.sh", "#!/bin/sh\n", "", 04755}});
    publish("1.3.0", archive, key.signBase64(archive));
    ASSERT_EQ(update(), "(updated)");
    EXPECT_EQ(test::readFile(tool.path() / "_internal/RELEASE"), "1.3.0\n");
    EXPECT_EQ(test::readFile(tool.path() / "_internal/haulnet_cli/proton.json"), "new");
    // The old haulnet-cli is still listed: a file that the release does not bring stays where it
    // was.
    EXPECT_EQ(toolFiles(), (std::vector<std::string>{
                               "_internal", "_internal/RELEASE", "_internal/haulnet_cli",
                               "_internal/haulnet_cli/proton.json", "_internal/haulnet_cli/sub",
                               "_internal/haulnet_cli/sub/tool.sh", "haulnet-cli"}));
    const auto perms = fs::status(tool.path() / "_internal/haulnet_cli/sub/tool.sh").permissions();
    // The set-uid bit from the archive must not reach the disk, while the owner's execute bit
    // must, or the script could not be run.
    EXPECT_EQ(perms & fs::perms::set_uid, fs::perms::none);
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_TRUE(log.contains("** INFO **  Self update complete"));
}

// A release is packed as the installed folder stands: `tar -C staging .` names every member
// below "./", the folder itself first. The program beside `_internal` is replaced too, and
// RELEASE stays where --version reads it.
TEST_F(SelfUpdateTest, AReleasePackedWithTarReplacesTheProgramAndItsInternalFolder) {
    testkit::TemporaryDirectory staging{"hn-staging"};
    staging.writeFile("haulnet-cli-1.3.0/haulnet-cli", "new program");
    staging.writeFile("haulnet-cli-1.3.0/_internal/RELEASE", "1.3.0\n");
    staging.writeFile("haulnet-cli-1.3.0/_internal/haulnet_cli/proton.json", "new");
    testkit::TemporaryDirectory out{"hn-packed"};
    const fs::path packed = out.path() / "release.tar.xz";
    // Uses the system's tar instead of the test packer, to get the member names that a real
    // packing run produces.
    ASSERT_EQ(
        std::system(
            ("tar -cJf '" + packed.string() + "' -C '" + staging.path().string() + "' .").c_str()),
        0);
    const std::string archive = test::readFile(packed);
    // Makes sure that the archive really begins with the "./" member; otherwise the test would
    // pass without trying the case it is for.
    ASSERT_EQ(SafeArchive(archive).memberNames().front(), "./");
    publish("1.3.0", archive, key.signBase64(archive));

    ASSERT_EQ(update(), "(updated)");
    EXPECT_EQ(test::readFile(tool.path() / "haulnet-cli"), "new program");
    EXPECT_EQ(test::readFile(tool.path() / "_internal/RELEASE"), "1.3.0\n");
    EXPECT_EQ(test::readFile(tool.path() / "_internal/haulnet_cli/proton.json"), "new");
    // Reads the version through the function the tool itself uses, which shows that RELEASE landed
    // where that function looks.
    EXPECT_EQ(get_version_string(tables.dir), "1.3.0");
    log.clear();
    // The same release is still published, so a second run has to read the RELEASE just installed
    // and stop there.
    EXPECT_EQ(update(), "(updated)");
    EXPECT_TRUE(log.contains("** INFO **  Already up-to-date."));
}

// RELEASE marks a finished update. A move that fails on the way (here files of the release
// whose places the installed tool holds with folders) leaves the old RELEASE, so the next
// self-update installs the release again instead of calling a half-installed tool up to date.
TEST_F(SelfUpdateTest, AnUpdateThatFailsOnTheWayKeepsTheOldReleaseAndIsRepairedByTheNext) {
    // The release also has aa-tool, which sorts before these three and is not blocked, so files
    // that can be moved and files that cannot are mixed in one update.
    const std::vector<std::string> blocked = {"bb-tool", "mm-tool", "zz-tool"};
    std::vector<Member> members = {{"haulnet-cli-1.3.0/_internal/RELEASE", "1.3.0\n"},
                                   {"haulnet-cli-1.3.0/_internal/haulnet_cli/proton.json", "new"},
                                   {"haulnet-cli-1.3.0/aa-tool", "new"}};
    for (const std::string& name : blocked) {
        // Writing a file below the name makes the name a folder, and a plain file cannot be
        // renamed over a folder.
        tool.writeFile(name + "/keep", "a folder where the release has a file");
        members.push_back({"haulnet-cli-1.3.0/" + name, "new"});
    }
    const std::string archive = tarXz(members);
    publish("1.3.0", archive, key.signBase64(archive));

    const std::string failed = update();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(failed.rfind("Failed to install the updated files: ", 0), 0u) << failed;
    EXPECT_NE(failed.find("The installed RELEASE was kept"), std::string::npos) << failed;
    // RELEASE is the first member of the archive, yet it still holds the old version: its place in
    // the archive does not decide when it is moved.
    EXPECT_EQ(test::readFile(tool.path() / "_internal/RELEASE"), "1.2.3\n");

    // Clears the way for the second attempt. The server still offers the same archive and
    // signature, so nothing has to be published again.
    for (const std::string& name : blocked) {
        fs::remove_all(tool.path() / name);
    }
    log.clear();
    ASSERT_EQ(update(), "(updated)");
    // Had the failed run already written 1.3.0, the update would have ended with this message and
    // left the tool half installed.
    EXPECT_FALSE(log.contains("Already up-to-date."));
    EXPECT_EQ(test::readFile(tool.path() / "_internal/RELEASE"), "1.3.0\n");
    EXPECT_EQ(test::readFile(tool.path() / "zz-tool"), "new");
    EXPECT_EQ(toolFiles(),
              (std::vector<std::string>{"_internal", "_internal/RELEASE", "_internal/haulnet_cli",
                                        "_internal/haulnet_cli/proton.json", "aa-tool", "bb-tool",
                                        "haulnet-cli", "mm-tool", "zz-tool"}));
}

// Each folder's subfolders first, then its files, each in name order, whatever order the
// archive lists them in; RELEASE last of all.
TEST_F(SelfUpdateTest, FilesAreMovedInNameOrder) {
    // RELEASE stands first and the other names are mixed, so neither archive order nor its reverse
    // gives the expected list.
    const std::vector<std::string> listed = {"_internal/RELEASE",
                                             "mm-tool",
                                             "_internal/haulnet_cli/zz.json",
                                             "aa-tool",
                                             "zz-tool",
                                             "_internal/haulnet_cli/aa.json",
                                             "bb-tool",
                                             "_internal/haulnet_cli/mm.json"};
    std::vector<Member> members;
    for (const std::string& name : listed) {
        members.push_back(
            {"haulnet-cli-1.3.0/" + name, name == "_internal/RELEASE" ? "1.3.0\n" : "new"});
    }
    const std::string archive = tarXz(members);
    publish("1.3.0", archive, key.signBase64(archive));
    ASSERT_EQ(update(), "(updated)");
    std::vector<std::string> moved;
    // The order is read from the log, as the finished folder no longer shows it. The destination
    // follows " as " and the tool's path, and the length leaves out one closing character of the
    // line: eight characters after the prefix give the seven of "aa-tool".
    const std::string as = " as " + tool.path().string() + "/";
    for (const std::string& line : log.lines()) {
        const auto at = line.find(as);
        if (line.find("Copying ") != std::string::npos && at != std::string::npos) {
            moved.push_back(line.substr(at + as.size(), line.size() - at - as.size() - 1));
        }
    }
    EXPECT_EQ(moved, (std::vector<std::string>{
                         "_internal/haulnet_cli/aa.json", "_internal/haulnet_cli/mm.json",
                         "_internal/haulnet_cli/zz.json", "aa-tool", "bb-tool", "mm-tool",
                         "zz-tool", "_internal/RELEASE"}));
}

TEST_F(SelfUpdateTest, UnsafeOrUnverifiedReleasesAreNeverUnpacked) {
    // Pairs a proper RELEASE with one member under test, so a refusal cannot come from a missing
    // RELEASE.
    const auto good = [](const std::string& path) {
        return std::vector<Member>{{"haulnet-cli-1.3.0/_internal/RELEASE", "1.3.0\n"},
                                   {path, "evil"}};
    };
    // A valid key pair, but not the one whose public half is in the settings.
    const auto other = testkit::Ed25519KeyPair::generate();
    // What the host answers for the archive's ".sig".
    enum class Signature { ours, otherKey, missing, empty, notBase64 };
    struct Row {
        const char* what;
        std::vector<Member> members;
        Signature signature;
        std::string message;
    };
    // The first four rows have harmless contents and differ in the signature; the others are
    // signed with the right key, so their contents must cause the refusal. In the last row, the
    // link a/b/s with target "../.." leads to the release's own folder, which is allowed. The same
    // link placed at h would be followed from that folder and end two levels above it, so where a
    // link stands matters as much as its target.
    const std::vector<Row> rows = {
        {"wrong key", good("haulnet-cli-1.3.0/x"), Signature::otherKey,
         "does not match its signature"},
        {"no signature", good("haulnet-cli-1.3.0/x"), Signature::missing,
         "Failed to retrieve the signature of release asset"},
        {"an empty signature", good("haulnet-cli-1.3.0/x"), Signature::empty,
         "does not match its signature"},
        {"an error page for a signature", good("haulnet-cli-1.3.0/x"), Signature::notBase64,
         "does not match its signature"},
        {"dot-dot", good("haulnet-cli-1.3.0/../../evil"), Signature::ours,
         "Attempted path traversal in tar archive"},
        {"absolute", good("/tmp/hn-evil"), Signature::ours,
         "Attempted path traversal in tar archive"},
        {"outside the top folder", good("other/evil"), Signature::ours,
         "outside haulnet-cli-1.3.0"},
        // The tag names the archive's one folder, so an older release's signed archive
        // cannot pass for the newer tag.
        {"an older release under the newer tag",
         {{"haulnet-cli-1.2.0/_internal/RELEASE", "1.2.0\n"}, {"haulnet-cli-1.2.0/x", "old"}},
         Signature::ours,
         "outside haulnet-cli-1.3.0"},
        {"link leaving",
         {{"haulnet-cli-1.3.0/l", "", "../../../etc"}},
         Signature::ours,
         "Attempted path traversal in tar archive: link"},
        // The top folder becomes the tool's folder, so a link may not climb out of it.
        {"link leaving the release's folder",
         {{"haulnet-cli-1.3.0/_internal/RELEASE", "1.3.0\n"},
          {"haulnet-cli-1.3.0/outside", "", "../escaped-target"}},
         Signature::ours,
         "Attempted path traversal in tar archive: link haulnet-cli-1.3.0/outside"},
        {"a hard link to a link",
         {{"haulnet-cli-1.3.0/_internal/RELEASE", "1.3.0\n"},
          {"haulnet-cli-1.3.0/a/b/s", "", "../.."},
          {"haulnet-cli-1.3.0/h", "", "", 0644, "haulnet-cli-1.3.0/a/b/s"}},
         Signature::ours,
         "Refusing hard link haulnet-cli-1.3.0/h"},
    };
    const std::string signaturePath =
        "/haulnet-cli/haulnet-cli/releases/download/1.3.0/haulnet-cli-1.3.0.tar.xz.sig";
    for (const auto& row : rows) {
        // Rows share one server and one tool folder, so both are put back to a known state before
        // each row.
        server.clearRequests();
        installOldRelease();
        const std::string archive = tarXz(row.members);
        // Takes away the signature of the row before. publish() gets an empty signature and adds
        // none, so the switch below alone decides what is served; without this, the missing case
        // would find an old signature.
        server.unserve(signaturePath);
        publish("1.3.0", archive, "");
        switch (row.signature) {
        case Signature::ours:
            server.serveFile(signaturePath, key.signBase64(archive));
            break;
        case Signature::otherKey:
            server.serveFile(signaturePath, other.signBase64(archive));
            break;
        case Signature::missing:
            break;
        case Signature::empty:
            server.serveFile(signaturePath, "");
            break;
        case Signature::notBase64:
            server.serveFile(signaturePath, "<html><body>Not Found</body></html>\n");
            break;
        }
        EXPECT_NE(update().find(row.message), std::string::npos) << row.what;
        // Besides the message, the folder must look as it did before the update: no member of the
        // refused archive, nothing left over from unpacking, and RELEASE still at the old version.
        EXPECT_EQ(toolFiles(), (std::vector<std::string>{
                                   "_internal", "_internal/RELEASE", "_internal/haulnet_cli",
                                   "_internal/haulnet_cli/proton.json", "haulnet-cli"}))
            << row.what;
        EXPECT_EQ(test::readFile(tool.path() / "_internal/RELEASE"), "1.2.3\n") << row.what;
    }
}

TEST_F(SelfUpdateTest, TagIsCheckedBeforeItIsUsed) {
    // The tag becomes part of the download path and of the archive's name. A slash or ".." would
    // change the path, a blank does not belong in it, and the empty tag is served as a bare
    // newline.
    for (const char* tag : {"1.3/../../x", "1.3 0", "..", ""}) {
        server.clearRequests();
        server.serveFile("/haulnet-cli/haulnet-cli/raw/master/RELEASE", std::string(tag) + "\n");
        EXPECT_NE(update().find("is not a valid tag name"), std::string::npos) << tag;
        // One request means that the tag was refused before it was used to ask for an archive.
        EXPECT_EQ(server.requestCount(), 1u) << tag;
    }
}

TEST_F(SelfUpdateTest, OversizedArchiveIsRefused) {
    // The header and footer of an xz stream take 24 bytes by themselves, so 16 is too small for
    // even the smallest archive.
    settings.maxArchiveBytes = 16;
    const std::string archive = tarXz({{"haulnet-cli-1.3.0/_internal/RELEASE", "1.3.0\n"}});
    publish("1.3.0", archive, key.signBase64(archive));
    EXPECT_NE(update().find("Failed to retrieve release asset file: "), std::string::npos);
    // Once the archive has failed, its signature is not asked for.
    EXPECT_EQ(server.requestCount(
                  "/haulnet-cli/haulnet-cli/releases/download/1.3.0/haulnet-cli-1.3.0.tar.xz.sig"),
              0u);
}

// A RELEASE that is a FIFO is refused at once, as a missing one is.
TEST_F(SelfUpdateTest, AReleaseFileThatIsAFifoIsRefusedWithoutWaiting) {
    const fs::path release = tool.path() / "_internal/RELEASE";
    // mkfifo fails if the path already exists, so the regular file has to go first.
    fs::remove(release);
    ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
    publish("1.3.0", "x", "");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // does so here. The update therefore has to notice the file's type without such an open.
    EXPECT_EQ(test::finishedWithoutWaiting(release, [this] { return update(); }),
              std::string("'RELEASE' file doesn't exist. Self update aborted."));
}

TEST_F(SelfUpdateTest, WithoutLocalReleaseFileOrNetwork) {
    fs::remove(tool.path() / "_internal/RELEASE");
    publish("1.3.0", "x", "");
    EXPECT_EQ(update(), "'RELEASE' file doesn't exist. Self update aborted.");
    server.stop();
    // The local RELEASE is still missing, yet the error is now about the download. The published
    // tag is thus fetched before the local file is looked at.
    EXPECT_EQ(update().rfind("Failed to retrieve RELEASE file: ", 0), 0u);
}

} // namespace
} // namespace hn::cli
