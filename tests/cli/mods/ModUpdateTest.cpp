/*
 * Runs the mod update against local HTTPS servers and checks what is requested, what lands on disk
 * and what is printed and logged. The first fixture has one server for the list and the downloads
 * and another as failover; a test publishes files, changes single answers to cause trouble and
 * then calls update(). The servers record their requests and connections, which shows how often
 * and in which order files were asked for. The second fixture needs no server: it lays out a mods
 * folder in various states and checks the download queue made from it.
 */
#include "mods/ModUpdate.h"

#include "cli/CliTestContext.h"
#include "core/FatalError.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryDirectory.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using testkit::HttpsServer;
using testkit::Response;

using test::md5Of;
using test::readFile;

// Counts the places where part begins; matches that overlap count too, as the search moves on by
// one character.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The list host doubles as the download host; a second server is the failover host.
class ModUpdateTest : public ::testing::Test {
protected:
    // hosts() reads the ports of both servers here, so the servers have to be constructed before
    // the context.
    ModUpdateTest() : context(hosts(), primary.caCertificatePath()) {
        context.args.moddir = (context.home.path() / "mods").string();
    }

    Hosts hosts() const {
        Hosts hosts;
        hosts.listHost = hosts.downloadHost = host(primary);
        hosts.failoverHost = host(failover);
        return hosts;
    }

    static std::string host(const HttpsServer& server) {
        return "127.0.0.1:" + std::to_string(server.port());
    }

    // Lists the files (name -> body) and serves each from both hosts.
    void publish(const std::vector<std::pair<std::string, std::string>>& files) {
        // The digests in the list are computed from the bodies, so both hosts serve matching
        // files. A test that wants a wrong answer replaces it after this call. The list itself is
        // served by the primary host alone.
        nlohmann::json list = {{"Files", nlohmann::json::array()}};
        for (const auto& [name, body] : files) {
            list["Files"].push_back({{"Md5", md5Of(body)}, {"FilePath", "/" + name}});
            primary.serveFile("/files/" + name, body);
            failover.serveFile("/files/" + name, body);
        }
        primary.serveFile("/files.json", list.dump());
    }

    fs::path modFile(const std::string& name) const {
        return fs::path(*context.args.moddir) / name;
    }

    // Runs the update with the output stream captured.
    void update() {
        ::testing::internal::CaptureStdout();
        // The capture has to be ended on both ways out, or the next update() in the same test
        // could not start a new one. A failed update still leaves its text in output, and the
        // exception goes on to the test.
        try {
            update_mod(context.ctx);
        } catch (...) {
            output = ::testing::internal::GetCapturedStdout();
            throw;
        }
        output = ::testing::internal::GetCapturedStdout();
    }

    // The list at /files.json does not begin with "/files/", so it is not counted.
    std::size_t downloadRequests(const HttpsServer& server) const {
        std::size_t n = 0;
        for (const auto& request : server.requests()) {
            n += request.path.starts_with("/files/") ? 1 : 0;
        }
        return n;
    }

    // Members are constructed in the order of declaration, and the context needs the ports and the
    // certificate path of these servers.
    HttpsServer primary;
    HttpsServer failover;
    test::CliTestContext context;
    test::LogCapture log;
    std::string output;
};

// Holds an empty file, one in a subfolder and one of 70000 bytes, so these cases are met in each
// test that publishes all five.
const std::vector<std::pair<std::string, std::string>> fiveFiles = {
    {"one.scs", "first"},
    {"dir/two.scs", std::string(70000, '2')},
    {"three.scs", "third"},
    {"four.scs", ""},
    {"five.scs", "fifth"}};

TEST_F(ModUpdateTest, ThreeFilesShareOneKeptAliveConnection) {
    publish({fiveFiles[0], fiveFiles[1], fiveFiles[2]});
    update();
    // Remembers the connection of the list request, to compare with the one the downloads used.
    const auto before = primary.requests("/files.json").front().connection;
    std::set<std::size_t> connections;
    for (const auto& request : primary.requests()) {
        if (request.path.starts_with("/files/")) {
            connections.insert(request.connection);
            EXPECT_EQ(request.header("Connection"), "keep-alive");
        }
    }
    // A set with one member means that the three downloads went over the same connection.
    EXPECT_EQ(connections.size(), 1u);
    EXPECT_NE(*connections.begin(), before); // the list fetch had its own
    EXPECT_EQ(readFile(modFile("dir/two.scs")), fiveFiles[1].second);
    EXPECT_EQ(count(output, "[    OK    ]\n"), 3u);
    // The carriage return goes back to the start of the line, and the text shows the file's name
    // with its number and the total.
    EXPECT_NE(output.find("\r[3/3] Get: three.scs"), std::string::npos);
    EXPECT_NE(log.text().find("** INFO **  Files to download:\n  /files/one.scs\n  "
                              "/files/dir/two.scs\n  /files/three.scs\n"),
              std::string::npos);
}

// The first update fills the folder. The second must find each digest equal and fetch nothing but
// the list, so the primary host sees one more connection and the failover host none in either run.
TEST_F(ModUpdateTest, NothingIsDownloadedWhenEverythingMatches) {
    publish(fiveFiles);
    update();
    primary.clearRequests();
    const auto connections = primary.connectionCount();
    update();
    EXPECT_EQ(downloadRequests(primary), 0u);
    EXPECT_EQ(primary.connectionCount(), connections + 1); // the list alone
    EXPECT_EQ(failover.connectionCount(), 0u);
    EXPECT_NE(log.text().find("** DEBUG **  No files to download\n"), std::string::npos);
}

TEST_F(ModUpdateTest, FailoverHostIsAskedForExactlyWhatIsLeft) {
    publish(fiveFiles);
    primary.unserve("/files/three.scs");
    update();
    // The primary host is asked for one, two and three. The 404 for three ends its turn, so four
    // and five go to the failover host without being tried here.
    EXPECT_EQ(downloadRequests(primary), 3u);
    std::vector<std::string> asked;
    for (const auto& request : failover.requests()) {
        asked.push_back(request.path);
    }
    EXPECT_EQ(asked,
              (std::vector<std::string>{"/files/three.scs", "/files/four.scs", "/files/five.scs"}));
    // The first host counts up to five files. The failover host gets three, so its numbering
    // starts again at 1 of 3.
    EXPECT_NE(output.find("[2/5] Get: two.scs"), std::string::npos);
    EXPECT_NE(output.find("[1/3] Get: three.scs"), std::string::npos);
    EXPECT_NE(output.find("[3/3] Get: five.scs"), std::string::npos);
    EXPECT_NE(log.text().find("** ERROR **  Server " + host(primary) +
                              " responded with status code 404.\n"),
              std::string::npos);
    for (const auto& [name, body] : fiveFiles) {
        EXPECT_EQ(readFile(modFile(name)), body) << name;
    }
}

// The second of three files is redirected to another server. It keeps its number 2 of 3, and the
// file after it comes from the primary host again.
TEST_F(ModUpdateTest, RedirectKeepsTheNumberAndTheNextFileGetsAFreshConnection) {
    publish({fiveFiles[0], fiveFiles[2], fiveFiles[4]});
    primary.redirect("/files/three.scs", failover.url("/elsewhere/three?sig=1"));
    // The path is registered without the query, which the server records apart from it. The date
    // is the file's modification time as the server reports it.
    failover.serveFile("/elsewhere/three", "third", "Sun, 06 Nov 1994 08:49:37 GMT");
    update();
    const auto redirected = failover.requests("/elsewhere/three");
    ASSERT_EQ(redirected.size(), 1u);
    EXPECT_EQ(redirected.front().query, "sig=1");
    EXPECT_NE(output.find("[2/3] Get: three.scs"), std::string::npos);
    EXPECT_NE(output.find("[3/3] Get: five.scs"), std::string::npos);
    const auto one = primary.requests("/files/one.scs").front().connection;
    const auto five = primary.requests("/files/five.scs").front().connection;
    // The connection that served the first file is not used again after the redirect.
    EXPECT_NE(one, five);
    EXPECT_EQ(readFile(modFile("three.scs")), "third");
    struct stat info {};
    ASSERT_EQ(::stat(modFile("three.scs").c_str(), &info), 0);
    // This is 6 November 1994, 08:49:37 GMT in seconds since 1970, so the saved file takes the
    // server's date and not the time of the download.
    EXPECT_EQ(info.st_mtim.tv_sec, 784111777);
}

TEST_F(ModUpdateTest, RedirectToPlainHttpIsRefused) {
    publish({fiveFiles[0]});
    // Both hosts redirect to plain http, so the failover host cannot rescue the update and it has
    // to fail.
    primary.redirect("/files/one.scs", "http://127.0.0.1:1/one.scs");
    failover.redirect("/files/one.scs", "http://127.0.0.1:1/one.scs");
    EXPECT_THROW(update(), FatalError);
    EXPECT_NE(log.text().find("is not an https address"), std::string::npos);
}

TEST_F(ModUpdateTest, MismatchOnBothHostsFailsAndACutFileIsNeverTakenForGood) {
    publish({fiveFiles[0], fiveFiles[1]});
    // The wrong body has the right length, so the digest alone gives it away. The failover host
    // then breaks off after 1000 of 70000 bytes.
    primary.serve("/files/dir/two.scs", Response::text(std::string(70000, 'X')));
    Response cut = Response::text(fiveFiles[1].second);
    cut.cutAfterBytes = 1000;
    failover.serve("/files/dir/two.scs", cut);
    try {
        update();
        FAIL() << "no failure";
    } catch (const FatalError& error) {
        EXPECT_STREQ(error.what(), "Failed to download mod files.");
    }
    // The name is padded to 67 columns before the result: "two.scs" has 7 characters, so 60 spaces
    // follow.
    EXPECT_NE(output.find("two.scs" + std::string(67 - 7, ' ') + "MD5 MISMATCH\n"),
              std::string::npos);
    EXPECT_NE(log.text().find("** ERROR **  Failed to download https://" + host(failover) +
                              "/files/dir/two.scs: "),
              std::string::npos);

    // Once a host serves the right bytes, the next run replaces the partial file.
    primary.serveFile("/files/dir/two.scs", fiveFiles[1].second);
    update();
    EXPECT_EQ(readFile(modFile("dir/two.scs")), fiveFiles[1].second);
    // The first file was complete after the failed run, so the second run did not ask for it
    // again.
    EXPECT_EQ(primary.requestCount("/files/one.scs"), 1u);
}

TEST_F(ModUpdateTest, AStalledDownloadIsGivenUpAndTheFailoverHostFinishes) {
    // Lowers the limit from the context's 5 seconds to 1, so the test does not wait long for the
    // stalled server.
    context.net.stallTimeoutSeconds = 1;
    publish({fiveFiles[0], fiveFiles[1]});
    Response stalled = Response::text(fiveFiles[1].second);
    // The server stalls before the first byte of the body.
    stalled.stallAfterBytes = 0;
    primary.serve("/files/dir/two.scs", stalled);
    update();
    EXPECT_EQ(readFile(modFile("dir/two.scs")), fiveFiles[1].second);
    // The file that had already arrived is not fetched a second time from the failover host.
    EXPECT_EQ(failover.requestCount("/files/one.scs"), 0u);
    EXPECT_EQ(failover.requestCount("/files/dir/two.scs"), 1u);
}

// The bad path stands second, after a harmless entry. Nothing may be downloaded, not even the
// harmless file, so the whole list has to be checked before the first download. The message must
// quote the offending path.
TEST_F(ModUpdateTest, UnsafeEntriesStopTheUpdateBeforeAnyRequest) {
    for (const char* path : {"/../escape.scs", "/a/../../escape.scs", "//tmp/escape.scs"}) {
        primary.clearRequests();
        primary.serveFile("/files.json",
                          nlohmann::json{{"Files",
                                          {{{"Md5", md5Of("a")}, {"FilePath", "/fine.scs"}},
                                           {{"Md5", md5Of("a")}, {"FilePath", path}}}}}
                              .dump());
        try {
            update();
            ADD_FAILURE() << "accepted " << path;
        } catch (const FatalError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        EXPECT_EQ(downloadRequests(primary), 0u) << path;
    }
    EXPECT_FALSE(fs::exists(context.home.path() / "escape.scs"));
    EXPECT_FALSE(fs::exists(modFile("fine.scs")));
}

// A list that was fetched but is useless asks the user to report an issue. A list that could not
// be fetched gives the HTTP error without that line.
TEST_F(ModUpdateTest, BrokenListsEndWithTheReportLine) {
    primary.serveFile("/files.json", R"({"Files": []})");
    try {
        update();
        FAIL() << "no failure";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to parse files.json: File list is empty\n"
                                             "Please report an issue: " +
                                                 context.url.issueurl);
    }
    primary.unserve("/files.json");
    try {
        update();
        FAIL() << "no failure";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to download files.json: HTTP Error 404: Not Found");
    }
}

// A mod folder of many files of very different sizes, so that on several threads later files
// are checked long before earlier ones: the queue, and a read failure, must still come out as
// one thread going down the list would give them.
class OutdatedFilesTest : public ::testing::Test {
protected:
    // What lies at a file's destination before the check: the right content, other content,
    // nothing, a folder in its place, or a file that cannot be read.
    enum class State { current, differs, missing, folder, unreadable };

    // Lists one more file and lays out its copy in the mods folder as `state` says.
    void add(State state) {
        const std::size_t i = files.size();
        const std::string name = "/part" + std::to_string(i) + ".scs";
        // Each fifteenth file has 2 MiB and a little more, while the others have 37 bytes per
        // index: 37 for file 1 and 4403 for file 119. A big file thus takes longer to hash than
        // the small ones listed after it.
        const std::string body(i % 15 == 0 ? (2u << 20) + i : i * 37,
                               static_cast<char>('a' + i % 26));
        files.push_back({md5Of(body), name});
        const auto path = fs::path(moddir) / name.substr(1);
        switch (state) {
        case State::current:
            root.writeFile("mods" + name, body);
            break;
        case State::differs:
            root.writeFile("mods" + name, body + "!");
            break;
        case State::missing:
            break;
        case State::folder:
            fs::create_directories(path);
            // A folder where the file should be counts as outdated, so the entry is queued and no
            // read error is raised.
            break;
        case State::unreadable:
            // A regular file whose every read fails, even for root.
            fs::create_directories(path.parent_path());
            // The link leads to the process's own memory. Opening it works, but reading at offset
            // 0 fails with an input/output error because nothing is mapped there.
            fs::create_symlink("/proc/self/mem", path);
            break;
        }
        // Whatever is not current belongs in the queue, under its path on the download host.
        if (state != State::current) {
            expected.push_back("/files" + name);
        }
    }

    std::string destinationOf(std::size_t i) const {
        return (fs::path(moddir) / files[i].filePath.substr(1)).string();
    }

    // Comes before moddir, whose initial value is made from its path.
    testkit::TemporaryDirectory root{"hn-outdated"};
    std::string moddir = (root.path() / "mods").string();
    std::vector<ModFile> files;
    std::vector<std::string> expected; // request paths of the queue, in list order
};

TEST_F(OutdatedFilesTest, TheQueueKeepsTheListOrderWhateverIsCheckedFirst) {
    // The pattern has five states and the big files come at multiples of 15, so each big file is
    // current and is hashed in full while the outdated ones after it are small. Three of five
    // states are outdated, which puts 72 of the 120 files in the queue.
    constexpr State pattern[] = {State::current, State::differs, State::missing, State::folder,
                                 State::current};
    for (std::size_t i = 0; i < 120; ++i) {
        add(pattern[i % std::size(pattern)]);
    }
    const auto queue = queueOutdatedFiles(moddir, files);
    std::vector<std::string> asked;
    for (const auto& entry : queue) {
        asked.push_back(entry.requestPath);
        // "/files/part" has 11 characters, so "/files/part42.scs" leaves "42.scs", from which
        // stoul reads 42. The index then finds the list entry to compare with.
        const std::size_t i = std::stoul(entry.requestPath.substr(11));
        EXPECT_EQ(entry.destination, destinationOf(i));
        EXPECT_EQ(entry.md5, files[i].md5);
    }
    EXPECT_EQ(asked, expected);
}

// With several unreadable files, threads may meet a later one first. The error must still name the
// one with the lowest index, as with 30 and 90, where 30 is reported.
TEST_F(OutdatedFilesTest, TheFirstUnreadableFileInTheListIsTheOneReported) {
    struct Case {
        std::vector<std::size_t> unreadable;
        std::size_t reported;
    };
    const std::vector<Case> cases = {{{0}, 0}, {{30, 90}, 30}, {{1, 2, 3, 119}, 1}, {{119}, 119}};
    for (const Case& c : cases) {
        // add() numbers files by the length of this list, so clearing it starts again at part0,
        // and the removed folder leaves nothing from the case before.
        files.clear();
        fs::remove_all(moddir);
        for (std::size_t i = 0; i < 120; ++i) {
            const bool bad =
                std::find(c.unreadable.begin(), c.unreadable.end(), i) != c.unreadable.end();
            add(bad ? State::unreadable : State::current);
        }
        EXPECT_EQ(test::fatalMessageOf([&] { queueOutdatedFiles(moddir, files); }),
                  "Failed to read " + destinationOf(c.reported) + ": Input/output error")
            << c.reported;
    }
}

} // namespace
} // namespace hn::cli
