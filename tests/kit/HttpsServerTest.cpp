/*
 * Runs a real HttpsServer and sends it requests through libcurl, so that TLS, framing, keep-alive,
 * stalls, cuts and stopping are checked as a client meets them. The fixture gives each of its
 * tests a fresh server and client; a test sets a route, calls Client::perform() and checks the
 * Reply or what the server recorded. The tests on ports and stopping create their servers
 * themselves, because the moment of destruction matters there. Options set on a client's handle
 * last until they are changed, so the order of requests within a test counts.
 */
#include "kit/HttpsServer.h"

#include "kit/TemporaryDirectory.h"
#include "kit/TestCertificates.h"

#include <atomic>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace hn::testkit {
namespace {

// code tells how the transfer ended, apart from the HTTP status. Body and headers keep whatever
// arrived before a failure, which the stall and cut tests rely on.
struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    long httpVersion = 0;
    std::string body;
    std::string headers;
};

// One libcurl handle: consecutive requests reuse its connection, as haulnet-cli's downloads do.
class Client {
public:
    explicit Client(const std::filesystem::path& caPath)
        : m_curl(curl_easy_init(), curl_easy_cleanup) {
        if (!m_curl) {
            throw std::runtime_error("curl_easy_init failed");
        }
        // An empty path leaves libcurl's default trust store in place. The temporary string may
        // die after the call, since libcurl copies string options.
        if (!caPath.empty()) {
            curl_easy_setopt(handle(), CURLOPT_CAINFO, caPath.string().c_str());
        }
        curl_easy_setopt(handle(), CURLOPT_NOSIGNAL, 1L);
    }

    CURL* handle() { return m_curl.get(); }

    Reply perform(const std::string& url) {
        // The Reply is local, so libcurl's targets are set afresh on each call; other options and
        // the open connection carry over from earlier calls.
        Reply reply;
        curl_easy_setopt(handle(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle(), CURLOPT_WRITEFUNCTION, &Client::append);
        curl_easy_setopt(handle(), CURLOPT_WRITEDATA, &reply.body);
        curl_easy_setopt(handle(), CURLOPT_HEADERFUNCTION, &Client::append);
        curl_easy_setopt(handle(), CURLOPT_HEADERDATA, &reply.headers);
        reply.code = curl_easy_perform(handle());
        curl_easy_getinfo(handle(), CURLINFO_RESPONSE_CODE, &reply.status);
        curl_easy_getinfo(handle(), CURLINFO_HTTP_VERSION, &reply.httpVersion);
        return reply;
    }

private:
    // Takes both body and header data, which come without a terminating zero. Returning anything
    // but the given byte count would make libcurl abort the transfer.
    static size_t append(char* data, size_t size, size_t count, void* target) {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }

    std::unique_ptr<CURL, void (*)(CURL*)> m_curl;
};

// The server is declared first because the client needs its CA path, and it is destroyed last,
// after the client has closed its connection.
class HttpsServerTest : public ::testing::Test {
protected:
    HttpsServer server;
    Client client{server.caCertificatePath()};
};

TEST_F(HttpsServerTest, VerifiedGetOnBothNamesOfTheCertificateOverHttp11) {
    server.serveFile("/files.json", R"({"Files":[]})", "Wed, 21 Oct 2015 07:28:00 GMT");
    // Asking for HTTP/2 proves the server's ALPN keeps clients on HTTP/1.1.
    curl_easy_setopt(client.handle(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
    curl_easy_setopt(client.handle(), CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);

    // libcurl checks the host in the URL against the certificate, so both names must be in it for
    // the two transfers to succeed.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        const Reply reply =
            client.perform("https://" + host + ":" + std::to_string(server.port()) + "/files.json");
        ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.httpVersion, CURL_HTTP_VERSION_1_1);
        EXPECT_EQ(reply.body, R"({"Files":[]})");
        EXPECT_NE(reply.headers.find("Last-Modified: Wed, 21 Oct 2015 07:28:00 GMT\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(server.baseUrl(), "https://127.0.0.1:" + std::to_string(server.port()));
    EXPECT_NE(server.caCertificatePem().find("BEGIN CERTIFICATE"), std::string::npos);
}

TEST_F(HttpsServerTest, ClientThatDoesNotTrustTheAuthorityIsRefused) {
    server.serveFile("/x", "x");
    // Trusts another authority only: the system's store must not vouch for the test server.
    const TemporaryDirectory folder;
    Client stranger{folder.writeFile("other-ca.pem", TestCertificates::make().caCertificatePem)};
    EXPECT_EQ(stranger.perform(server.url("/x")).code, CURLE_PEER_FAILED_VERIFICATION);
    // The client breaks off during the TLS handshake, before it sends any HTTP, so nothing is
    // recorded.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpsServerTest, KeepsOneConnectionAliveUntilTheClientAsksToClose) {
    server.serveFile("/files/a", "alpha");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(client.perform(server.url("/files/a")).body, "alpha");
    }
    EXPECT_EQ(server.connectionCount(), 1u);

    curl_slist* close = curl_slist_append(nullptr, "Connection: close");
    curl_easy_setopt(client.handle(), CURLOPT_HTTPHEADER, close);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(client.perform(server.url("/files/a")).body, "alpha");
    }
    // libcurl does not copy header lists, so the option is cleared before the list is freed.
    curl_easy_setopt(client.handle(), CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(close);

    // An answer that says "Connection: close" ends its connection too.
    Response closing = Response::text("alpha");
    closing.headers.emplace_back("Connection", "close");
    server.serve("/files/a", closing);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(client.perform(server.url("/files/a")).body, "alpha");
    }

    // The first closing request reuses the kept connection; each later one needs a new one.
    EXPECT_EQ(server.connectionCount(), 4u);
    std::vector<std::size_t> numbers;
    for (const RecordedRequest& request : server.requests()) {
        numbers.push_back(request.connection);
    }
    // Three kept requests and the first closing one share connection 1, and the second closing one
    // gets 2. The two answers that close use 3 and 4, which makes 7 requests on 4 connections.
    EXPECT_EQ(numbers, (std::vector<std::size_t>{1, 1, 1, 1, 2, 3, 4}));
    EXPECT_EQ(server.requestCount("/files/a"), 7u);
}

TEST_F(HttpsServerTest, AnswersWithTheChosenStatusAndFraming) {
    // 300,007 bytes: a TLS record holds at most 16,384 bytes of data, so the answer has to span at
    // least 19 records.
    const std::string large(3 * 100 * 1000 + 7, 'z');
    struct Case {
        const char* name;
        Response response;
        long status;
        std::string body;
    };
    Response chunked = Response::text(large);
    chunked.chunked = true;
    Response closeDelimited = Response::text("until the end");
    closeDelimited.closeDelimited = true;
    const Case cases[] = {
        {"chosen status", Response::text("busy", 503), 503, "busy"},
        {"empty body", Response::text("", 204), 204, ""},
        {"large body", Response::text(large), 200, large},
        {"chunked", chunked, 200, large},
        {"close-delimited", closeDelimited, 200, "until the end"},
    };
    // All cases go through one client and one path. Bytes left over from a wrongly framed answer
    // would spoil the next reply on a kept connection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/case", c.response);
        const Reply reply = client.perform(server.url("/case"));
        ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }

    const Reply unrouted = client.perform(server.url("/nowhere"));
    EXPECT_EQ(unrouted.status, 404);
    server.unserve("/case");
    EXPECT_EQ(client.perform(server.url("/case")).status, 404);
}

TEST_F(HttpsServerTest, RedirectLeadsToTheFailoverServer) {
    HttpsServer failover;
    failover.serveFile("/files/b", "from failover");
    // Routes ignore the query, so failover answers this address from its "/files/b" route and
    // records the token.
    server.redirect("/files/b", failover.url("/files/b?token=1"), 307);

    const Reply unfollowed = client.perform(server.url("/files/b"));
    EXPECT_EQ(unfollowed.status, 307);
    EXPECT_NE(unfollowed.headers.find("Location: " + failover.url("/files/b?token=1")),
              std::string::npos);

    // One CA file serves for both servers.
    curl_easy_setopt(client.handle(), CURLOPT_FOLLOWLOCATION, 1L);
    const Reply followed = client.perform(server.url("/files/b"));
    ASSERT_EQ(followed.code, CURLE_OK) << curl_easy_strerror(followed.code);
    EXPECT_EQ(followed.body, "from failover");
    ASSERT_EQ(failover.requestCount("/files/b"), 1u);
    EXPECT_EQ(failover.requests("/files/b")[0].query, "token=1");
}

TEST_F(HttpsServerTest, StalledOrDelayedAnswerTripsTheClientTimeOut) {
    Response stalled = Response::text(std::string(1000, 's'));
    stalled.stallAfterBytes = 100;
    Response delayed = Response::text("late");
    // Ten minutes is far beyond the client's 300 ms. The test ends quickly only because the
    // server's stop also cuts such a wait short.
    delayed.delayBeforeHeaders = std::chrono::minutes(10);
    server.serve("/stalled", stalled);
    server.serve("/delayed", delayed);
    curl_easy_setopt(client.handle(), CURLOPT_TIMEOUT_MS, 300L);

    // The limit covers the whole transfer. 100 of the 1000 bytes arrive, then the client gives up
    // and the reply keeps those 100.
    const Reply stall = client.perform(server.url("/stalled"));
    EXPECT_EQ(stall.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(stall.body, std::string(100, 's'));
    EXPECT_EQ(client.perform(server.url("/delayed")).code, CURLE_OPERATION_TIMEDOUT);
}

TEST_F(HttpsServerTest, CutConnectionIsAnErrorForTheClient) {
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "content-length");
        Response cut = Response::text(std::string(50000, 'c'));
        cut.cutAfterBytes = 20000;
        cut.chunked = chunked;
        server.serve("/cut", cut);
        const Reply reply = client.perform(server.url("/cut"));
        // The client misses 30,000 of the announced 50,000 bytes in one case and the closing chunk
        // in the other. libcurl may report different codes for these, so only success is ruled
        // out.
        EXPECT_NE(reply.code, CURLE_OK);
        // cutAfterBytes counts body bytes, without chunk framing, so both cases deliver the same
        // 20,000.
        EXPECT_EQ(reply.body, std::string(20000, 'c'));
    }
}

TEST_F(HttpsServerTest, RecordsRequestBodiesHeadersAndQuery) {
    server.serve("/v1/report", Response::text("stored", 201));
    const std::string large(200 * 1000, 'p');
    curl_slist* headers = curl_slist_append(nullptr, "X-Test: one two");
    curl_easy_setopt(client.handle(), CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer given as CURLOPT_POSTFIELDS, so each body has to live until
    // perform() returns; the loop's list sees to that. The size is cast to long, the type this
    // option reads from the variable arguments.
    for (const std::string& body : {std::string("small=1&b=2"), large}) {
        curl_easy_setopt(client.handle(), CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(client.handle(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        EXPECT_EQ(client.perform(server.url("/v1/report?lang=en")).status, 201);
    }
    curl_easy_setopt(client.handle(), CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);

    const std::vector<RecordedRequest> requests = server.requests("/v1/report");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "small=1&b=2");
    EXPECT_EQ(requests[0].query, "lang=en");
    EXPECT_EQ(requests[0].target, "/v1/report?lang=en");
    EXPECT_EQ(requests[0].header("x-test"), "one two");
    EXPECT_EQ(requests[1].body, large);
    server.clearRequests();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpsServerTest, ChunkedRequestBodyIsDecoded) {
    server.serve("/upload", Response::text("ok"));
    std::string source(40000, 'u');
    source += "tail";
    curl_easy_setopt(client.handle(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(client.handle(), CURLOPT_READDATA, &source);
    // The unary plus turns the lambda into the plain function pointer that libcurl expects among
    // its variable arguments.
    curl_easy_setopt(
        client.handle(), CURLOPT_READFUNCTION,
        +[](char* buffer, size_t size, size_t count, void* data) -> size_t {
            auto* text = static_cast<std::string*>(data);
            // At most 7,000 bytes are handed out at a time, so the 40,004 bytes take at least six
            // calls. What was copied is erased, and the empty source then makes the function
            // return 0, which tells libcurl that the upload is over.
            const size_t n = std::min(size * count, std::size_t(7000));
            const size_t taken = text->copy(buffer, n);
            text->erase(0, taken);
            return taken;
        });
    curl_slist* headers = curl_slist_append(nullptr, "Transfer-Encoding: chunked");
    curl_easy_setopt(client.handle(), CURLOPT_HTTPHEADER, headers);
    const Reply reply = client.perform(server.url("/upload"));
    curl_easy_setopt(client.handle(), CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);

    ASSERT_EQ(reply.status, 200);
    ASSERT_EQ(server.requestCount("/upload"), 1u);
    EXPECT_EQ(server.requests()[0].method, "PUT");
    EXPECT_EQ(server.requests()[0].body, std::string(40000, 'u') + "tail");
}

TEST_F(HttpsServerTest, DynamicAnswerSeesEachRequest) {
    Response flaky;
    // The function is called for each request on the route, so one path can fail first and succeed
    // later.
    flaky.dynamic = [](const RecordedRequest& request) {
        return request.query == "try=1" ? Response::text("later", 503) : Response::text("now");
    };
    server.serve("/flaky", flaky);
    EXPECT_EQ(client.perform(server.url("/flaky?try=1")).status, 503);
    EXPECT_EQ(client.perform(server.url("/flaky?try=2")).body, "now");
}

TEST(HttpsServerPortTest, FixedPortIsServedAndATakenOneIsAClearError) {
    std::uint16_t port = 0;
    {
        HttpsServer first;
        // The kernel chose this port for first, so it is certain to be taken while that server
        // lives.
        port = first.port();
        try {
            HttpsServer second(port);
            FAIL() << "a second server on a taken port must not start";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("already in use"), std::string::npos)
                << error.what();
        }
        // A client that saw the first server leaves a connection in TIME_WAIT behind.
        first.serveFile("/x", "x");
        Client(first.caCertificatePath()).perform(first.url("/x"));
    }
    HttpsServer again(port);
    again.serveFile("/x", "again");
    EXPECT_EQ(Client(again.caCertificatePath()).perform(again.url("/x")).body, "again");
}

TEST(HttpsServerStopTest, StopsWhileAClientWaitsOnAStalledAnswer) {
    // Held by pointer so that the test can destroy the server while both clients still have
    // connections to it.
    auto server = std::make_unique<HttpsServer>();
    Response stalled = Response::text(std::string(1000, 's'));
    stalled.stallAfterBytes = 10;
    server->serve("/stalled", stalled);
    server->serve("/idle", Response::text("idle"));

    Client idle(server->caCertificatePath());
    ASSERT_EQ(idle.perform(server->url("/idle")).body, "idle"); // keeps its connection open

    Reply reply;
    // What the client has received so far: the stop comes once the first bytes are there.
    std::atomic<curl_off_t> received{0};
    // URL and path are copied into the thread here, because server is reset while it runs. reply
    // is shared by reference and may be read only after join().
    std::thread waiting([&, url = server->url("/stalled"), ca = server->caCertificatePath()] {
        Client client(ca);
        // libcurl calls the progress function only when CURLOPT_NOPROGRESS is 0.
        curl_easy_setopt(client.handle(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(client.handle(), CURLOPT_XFERINFODATA, &received);
        curl_easy_setopt(
            client.handle(), CURLOPT_XFERINFOFUNCTION,
            +[](void* data, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
                static_cast<std::atomic<curl_off_t>*>(data)->store(now);
                return 0;
            });
        reply = client.perform(url); // no time-out: only the server's stop can end it
    });
    // The answer stalls after 10 bytes, so the loop ends once everything the client will get has
    // arrived.
    while (received.load() < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The destructor has to end two workers: one stalled in the middle of its answer and one
    // waiting for the idle client's next request.
    server.reset();
    waiting.join();
    EXPECT_NE(reply.code, CURLE_OK);
    EXPECT_EQ(reply.body, std::string(10, 's'));
}

} // namespace
} // namespace hn::testkit
