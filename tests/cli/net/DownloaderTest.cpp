#include "net/Downloader.h"

#include "cli/CliTestContext.h"
#include "cli/net/FileSizeLimit.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "kit/HttpsServer.h"
#include "net/DownloadedFileWriter.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using test::md5Of;
using test::readFile;

// The names in a folder, so a test sees what a download left behind.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// download_files straight against one local host, with the output stream captured.
class DownloaderTest : public ::testing::Test {
protected:
    DownloaderTest() { net.extraCaFile = server.caCertificatePath(); }

    // Serves `body` under /files/<name> and lists it with the digest `md5`, or the body's own.
    void add(const std::string& name, const std::string& body,
             std::optional<std::string> md5 = std::nullopt) {
        server.serveFile("/files/" + name, body);
        entries.push_back(
            {"/files/" + name, (folder.path() / name).string(), md5.value_or(md5Of(body))});
    }

    bool download(long long throttleKiB = -1) {
        ::testing::internal::CaptureStdout();
        try {
            const bool done = download_files(net, throttleKiB, host(), entries);
            output = ::testing::internal::GetCapturedStdout();
            return done;
        } catch (...) {
            output = ::testing::internal::GetCapturedStdout();
            throw;
        }
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }

    static std::string resultLine(const std::string& name, const std::string& result) {
        return name + std::string(67 - name.size(), ' ') + std::string(12 - result.size(), ' ') +
               result;
    }

    testkit::HttpsServer server;
    testkit::TemporaryDirectory folder{"hn-download"};
    NetSettings net;
    test::LogCapture log;
    std::deque<DownloadEntry> entries;
    std::string output;
};

// Each output line belongs to one file: its progress, then its result, in list order, even
// though a file is requested before the one before it is written and verified.
TEST_F(DownloaderTest, EveryFileShowsItsProgressThenItsResultInListOrder) {
    const std::vector<std::size_t> sizes = {300'000, 5'000'000, 0, 70'000, 2'500'000};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        add("f" + std::to_string(i) + ".scs", std::string(sizes[i], static_cast<char>('a' + i)));
    }
    ASSERT_TRUE(download());
    EXPECT_TRUE(entries.empty());
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(output.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), sizes.size()) << output;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string name = "f" + std::to_string(i) + ".scs";
        const std::string label = "[" + std::to_string(i + 1) + "/5] Get: " + name;
        const std::string& line = lines[i];
        ASSERT_TRUE(line.starts_with("\r")) << line;
        const std::size_t last = line.rfind('\r');
        EXPECT_EQ(line.substr(last + 1), resultLine(name, "[    OK    ]"));
        // Everything before the result redraws this file's progress line, nothing else.
        std::size_t parts = 0;
        for (std::size_t at = 0; at < last; at = line.find('\r', at + 1), ++parts) {
            const std::string part = line.substr(at + 1, line.find('\r', at + 1) - at - 1);
            ASSERT_EQ(part.size(), 79u) << part;
            EXPECT_TRUE(part.starts_with(label + " ")) << part;
        }
        EXPECT_GE(parts, 1u) << name;
        EXPECT_NE(line.find(progressText(sizes[i], sizes[i])), std::string::npos) << line;
    }
}

// Many files of very different sizes, so that small files after a large one are hashed long
// before it: the lines still come file by file in list order, and at the first failure
// everything stops there, leaving that file and all after it in the list, untouched.
TEST_F(DownloaderTest, ManyUnevenFilesKeepTheListOrderUpToTheFirstFailure) {
    enum class Failure { none, mismatch, notFound, cut };
    struct Case {
        const char* name;
        Failure failure;
        std::size_t at; // index of the failing file
    };
    const std::vector<Case> cases = {{"none", Failure::none, 0},
                                     {"a wrong digest", Failure::mismatch, 25},
                                     {"a missing file", Failure::notFound, 13},
                                     {"a cut body", Failure::cut, 33}};
    constexpr std::size_t count = 40;
    for (const Case& c : cases) {
        testkit::TemporaryDirectory target{"hn-download-many"};
        entries.clear();
        log.clear();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i) {
            names.push_back(format("f%02zu.scs", i));
            const std::string path = "/many/" + names.back();
            const std::string body(i % 4 == 0 ? 3'000'000 + i : i * 101,
                                   static_cast<char>('a' + i % 26));
            const bool failing = c.failure != Failure::none && i == c.at;
            if (failing && c.failure == Failure::notFound) {
                server.unserve(path);
            } else if (failing && c.failure == Failure::cut) {
                testkit::Response cut = testkit::Response::text(body);
                cut.cutAfterBytes = body.size() / 2;
                server.serve(path, cut);
            } else {
                server.serveFile(path, body);
            }
            const bool wrongDigest = failing && c.failure == Failure::mismatch;
            entries.push_back({path, (target.path() / names.back()).string(),
                               md5Of(wrongDigest ? "other" : body)});
        }
        const bool done = download();
        EXPECT_EQ(done, c.failure == Failure::none) << c.name;
        const std::size_t stored = c.failure == Failure::none ? count : c.at;
        ASSERT_EQ(entries.size(), count - stored) << c.name;
        if (!entries.empty()) {
            EXPECT_EQ(entries.front().requestPath, "/many/" + names[c.at]) << c.name;
        }

        std::vector<std::string> results;
        for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = output.substr(start, end - start);
            results.push_back(line.substr(line.rfind('\r') + 1));
        }
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < stored; ++i) {
            expected.push_back(resultLine(names[i], "[    OK    ]"));
        }
        if (c.failure == Failure::mismatch) {
            expected.push_back(resultLine(names[c.at], "MD5 MISMATCH"));
        }
        EXPECT_EQ(results, expected) << c.name;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(fs::exists(target.path() / names[i]), i < stored) << c.name << " " << i;
            if (i > c.at && c.failure != Failure::none) {
                EXPECT_EQ(output.find(names[i]), std::string::npos) << c.name << " " << i;
            }
        }
        const std::string errors = log.text();
        EXPECT_EQ(errors.find("MD5 mismatch for") != std::string::npos,
                  c.failure == Failure::mismatch)
            << c.name;
        EXPECT_EQ(errors.find("responded with status code 404.") != std::string::npos,
                  c.failure == Failure::notFound)
            << c.name;
        EXPECT_EQ(errors.find("Failed to download https://" + host() + "/many/" + names[c.at]) !=
                      std::string::npos,
                  c.failure == Failure::cut)
            << c.name;
    }
}

// Every redirect status an HTTP server may send for a moved file leads to the file: the
// target is fetched, verified and stored under the listed destination.
TEST_F(DownloaderTest, EveryRedirectStatusIsFollowedToTheFile) {
    for (const int status : {301, 302, 303, 307, 308}) {
        const std::string name = "moved" + std::to_string(status) + ".scs";
        const std::string body = "body behind " + std::to_string(status);
        server.redirect("/files/" + name, server.url("/target/" + name), status);
        server.serveFile("/target/" + name, body);
        entries = {{"/files/" + name, (folder.path() / name).string(), md5Of(body)}};
        EXPECT_TRUE(download()) << status << ": " << log.text();
        EXPECT_TRUE(entries.empty()) << status;
        EXPECT_EQ(readFile(folder.path() / name), body) << status;
        EXPECT_EQ(server.requestCount("/target/" + name), 1u) << status;
    }
}

// A Location with a raw space (and a byte that is not ASCII or a control byte) is followed as
// curl follows it: "%20" in the path, "+" in the query, %XX for the byte; on this host or
// another, relative or whole. A plain-text address with a space is still refused.
TEST_F(DownloaderTest, ARedirectWithARawSpaceIsEncodedAsCurlDoes) {
    testkit::HttpsServer other;
    const std::string otherHost = "https://127.0.0.1:" + std::to_string(other.port());
    struct Row {
        std::string location;
        testkit::HttpsServer* target;
        std::string requested;
    };
    const std::vector<Row> rows = {
        {"/target/my file.scs", &server, "/target/my%20file.scs"},
        {server.url("/target/two  spaces.scs?v=1 2"), &server, "/target/two%20%20spaces.scs?v=1+2"},
        {otherHost + "/target/caf\xc3\xa9 map.scs", &other, "/target/caf%C3%A9%20map.scs"},
        // The control bytes at both ends of ASCII: the last below the space, and DEL.
        {"/target/unit\x1f_\x7f.scs", &server, "/target/unit%1F_%7F.scs"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        const std::string name = "moved" + std::to_string(++n) + ".scs";
        const std::string body = "body " + std::to_string(n);
        server.redirect("/files/" + name, row.location);
        const std::string path = row.requested.substr(0, row.requested.find('?'));
        row.target->serveFile(path, body);
        entries = {{"/files/" + name, (folder.path() / name).string(), md5Of(body)}};
        EXPECT_TRUE(download()) << log.text();
        EXPECT_EQ(readFile(folder.path() / name), body);
        const auto requests = row.target->requests(path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, row.requested);
    }

    // Each hop with a space still counts: the sixth redirect ends the download.
    server.redirect("/files/loop.scs", "/loop 1");
    for (int hop = 1; hop <= 5; ++hop)
        server.redirect("/loop%20" + std::to_string(hop), "/loop " + std::to_string(hop + 1));
    entries = {{"/files/loop.scs", (folder.path() / "loop.scs").string(), md5Of("x")}};
    EXPECT_FALSE(download());
    EXPECT_NE(log.text().find("more than 5 redirects"), std::string::npos) << log.text();
    EXPECT_EQ(server.requestCount("/loop%205"), 1u);

    server.redirect("/files/plain.scs", "http://127.0.0.1/target/my file.scs");
    entries = {{"/files/plain.scs", (folder.path() / "plain.scs").string(), md5Of("x")}};
    EXPECT_FALSE(download());
    EXPECT_NE(log.text().find("is not an https address"), std::string::npos) << log.text();
}

// A file whose digest disagrees ends the run there; the files after it keep their old copies
// and stay in the list, so the failover host is asked for exactly those.
TEST_F(DownloaderTest, AMismatchLeavesItselfAndEverythingAfterItInTheList) {
    add("one.scs", std::string(2'000'000, '1'));
    add("two.scs", std::string(3'000'000, '2'), md5Of("other bytes"));
    add("three.scs", "3");
    add("four.scs", std::string(1'000'000, '4'));
    folder.writeFile("three.scs", "old three");
    EXPECT_FALSE(download());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().requestPath, "/files/two.scs");
    EXPECT_EQ(entries.back().requestPath, "/files/four.scs");
    EXPECT_EQ(readFile(folder.path() / "three.scs"), "old three");
    EXPECT_FALSE(fs::exists(folder.path() / "four.scs"));
    EXPECT_NE(output.find(resultLine("two.scs", "MD5 MISMATCH") + "\n"), std::string::npos);
    EXPECT_EQ(output.find("three.scs"), std::string::npos) << output;
    EXPECT_NE(log.text().find("MD5 mismatch for " + (folder.path() / "two.scs").string()),
              std::string::npos);
    EXPECT_EQ(log.text().find("Failed to download"), std::string::npos) << log.text();
}

// A body is held to the length its answer announced and to the tool's ceiling; one that goes
// on past either (here: never ends) is cut off there and stored nowhere, even when the digest
// in the list is that of what the server would send.
TEST_F(DownloaderTest, ABodyPastItsContentLengthOrTheCeilingIsCutOffThere) {
    constexpr std::size_t ceiling = 64 * 1024;
    net.maxFileBytes = ceiling;
    struct Case {
        const char* name;
        testkit::Response answer;
        const char* error; // none: the file is stored
    };
    const auto endless = [](std::size_t sent, std::string announced = {}) {
        testkit::Response answer;
        answer.body = std::string(sent + 1, 'b');
        answer.stallAfterBytes = sent;
        if (announced.empty()) {
            answer.closeDelimited = true;
        } else {
            // libcurl follows the chunks of a chunked body, whatever length it announced.
            answer.chunked = true;
            answer.headers = {{"Content-Length", announced}};
        }
        return answer;
    };
    testkit::Response exact;
    exact.body = std::string(ceiling, 'e');
    exact.closeDelimited = true;
    const Case cases[] = {
        {"past its Content-Length", endless(40'000, "1000"),
         "the body is longer than its Content-Length of 1000 bytes"},
        {"past the ceiling", endless(3 * ceiling), "is larger than 65536 bytes"},
        {"exactly the ceiling", exact, nullptr},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const std::string name = "bounded" + std::to_string(++number) + ".scs";
        server.serve("/files/" + name, c.answer);
        entries = {{"/files/" + name, (folder.path() / name).string(), md5Of(c.answer.body)}};
        EXPECT_EQ(download(), c.error == nullptr) << log.text();
        EXPECT_EQ(fs::exists(folder.path() / name), c.error == nullptr);
        if (c.error != nullptr) {
            EXPECT_NE(log.text().find(c.error), std::string::npos) << log.text();
        }
    }
}

// A body that goes on past its Content-Length is refused at the first byte past it, not read on
// to its end: here the server sends a little more and then holds the connection open, so a
// download that read on would wait for the stall time-out before it told anything.
TEST_F(DownloaderTest, ABodyPastItsContentLengthIsRefusedWithoutWaitingForItsEnd) {
    net.stallTimeoutSeconds = 600;
    testkit::Response answer;
    answer.body = std::string(40'001, 'b');
    answer.stallAfterBytes = 40'000;
    answer.chunked = true;
    answer.headers = {{"Content-Length", "1000"}};
    server.serve("/files/long.scs", answer);
    entries = {{"/files/long.scs", (folder.path() / "long.scs").string(), md5Of(answer.body)}};
    auto done = std::async(std::launch::async, [this] { return download(); });
    const bool told = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!told)
        server.stop(); // ends the held connection, so the download returns
    EXPECT_TRUE(told) << "the download waited for the rest of the body";
    EXPECT_FALSE(done.get());
    EXPECT_NE(log.text().find("the body is longer than its Content-Length of 1000 bytes"),
              std::string::npos)
        << log.text();
    EXPECT_FALSE(fs::exists(folder.path() / "long.scs"));
}

// A body is written beside its file and moved into place only once its MD5 matches: a
// wrong body leaves the good copy as it was, and a link at the destination is replaced,
// never followed.
TEST_F(DownloaderTest, OnlyAVerifiedBodyReplacesTheFile) {
    fs::create_directories(folder.path() / "elsewhere");
    folder.writeFile("elsewhere/target", "outside");
    fs::create_symlink(folder.path() / "elsewhere" / "target", folder.path() / "linked.scs");
    add("linked.scs", "new linked");
    add("good.scs", std::string(3'000'000, 'w'), md5Of("the good copy"));
    folder.writeFile("good.scs", "the good copy");
    EXPECT_FALSE(download());
    EXPECT_EQ(readFile(folder.path() / "good.scs"), "the good copy");
    EXPECT_FALSE(fs::is_symlink(folder.path() / "linked.scs"));
    EXPECT_EQ(readFile(folder.path() / "linked.scs"), "new linked");
    EXPECT_EQ(readFile(folder.path() / "elsewhere" / "target"), "outside");
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"elsewhere", "good.scs", "linked.scs"}));
}

// A file that cannot be stored ends the whole run with the system's reason: another host
// would not fix it.
TEST_F(DownloaderTest, AFileThatCannotBeWrittenIsAFatalErrorWithTheReason) {
    struct Case {
        const char* name;
        std::string destination;
        std::string reason;
    };
    fs::create_directories(folder.path() / "taken.scs");
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.scs").c_str(), 0600), 0);
    const std::vector<Case> cases = {
        {"a folder in the way", (folder.path() / "taken.scs").string(), "Is a directory"},
        {"a write that fails part way", (folder.path() / "big.scs").string(), "File too large"},
        {"a pipe in the way", (folder.path() / "pipe.scs").string(), "not a regular file"},
    };
    for (const Case& c : cases) {
        const test::FileSizeLimit limit(c.reason == "File too large" ? 1u << 20 : RLIM_INFINITY);
        entries.clear();
        add("first.scs", "first");
        server.serveFile("/files/big.scs", std::string(6'000'000, 'b'));
        entries.push_back({"/files/big.scs", c.destination, md5Of(std::string(6'000'000, 'b'))});
        add("after.scs", "after");
        try {
            download();
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const FatalError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Failed to write " + c.destination + ": " + c.reason)
                << c.name;
        }
        EXPECT_FALSE(fs::exists(folder.path() / "after.scs")) << c.name;
        EXPECT_EQ(readFile(folder.path() / "first.scs"), "first") << c.name;
    }
}

// The throttle holds the body back to its rate: 192 KiB at 256 KiB/s cannot take less than
// three quarters of a second.
TEST_F(DownloaderTest, ThrottleKeepsTheRateAtOrBelowTheLimit) {
    add("slow.scs", std::string(192 * 1024, 's'));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(download(256));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
    EXPECT_EQ(readFile(folder.path() / "slow.scs"), std::string(192 * 1024, 's'));
}

} // namespace
} // namespace hn::cli
