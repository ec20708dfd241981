/*
 * Exercises the HTTPS client end to end against a local TLS server, covering certificate checks,
 * size and speed limits, redirects and streaming. Every test gets its own server from the fixture,
 * gives it the paths it should answer, and then fetches them through a client built with the
 * server's CA certificate. Expected failures are mostly turned into their message text, so the
 * tests fix the wording as well as the outcome.
 */
#include "net/HttpsClient.h"

#include "kit/HttpsServer.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

class HttpsClientTest : public ::testing::Test {
protected:
    HttpsClient trusted() { return HttpsClient(NetSettings{server.caCertificatePath()}); }
    // Gives the NetError's text, or "(fetched)" when the request succeeds, so one string
    // comparison covers both outcomes. An exception of another type passes through and fails the
    // test.
    std::string failure(HttpsClient& client, const std::string& path, HttpRequest request = {}) {
        try {
            client.get(server.url(path), request);
        } catch (const NetError& error) {
            return error.what();
        }
        return "(fetched)";
    }

    // Built anew for every test, so connectionCount() covers that test's connections alone.
    testkit::HttpsServer server;
};

TEST_F(HttpsClientTest, VerifiesTheServerAndReusesTheConnection) {
    server.serveFile("/a", "first");
    server.serveFile("/b", "second");
    // Default settings name no CA file, so the server's certificate cannot be verified and the
    // request must fail.
    HttpsClient untrusting;
    EXPECT_NE(failure(untrusting, "/a").find("SSL"), std::string::npos);

    HttpsClient client = trusted();
    EXPECT_EQ(client.get(server.url("/a")).body, "first");
    EXPECT_EQ(client.get(server.url("/b")).body, "second");
    EXPECT_EQ(server.connectionCount(), 2u); // the untrusted attempt, then one kept alive
}

TEST_F(HttpsClientTest, FailuresSayWhatWentWrong) {
    server.serveFile("/big", std::string(100, 'x'));
    server.serve("/gone", testkit::Response::text("no", 410));
    HttpsClient client = trusted();
    EXPECT_EQ(failure(client, "/missing"), "HTTP Error 404: Not Found");
    // rfind from position 0 can match only at the start, which makes this a prefix check; the text
    // after the code is left open.
    EXPECT_EQ(failure(client, "/gone").rfind("HTTP Error 410", 0), 0u);
    HttpRequest bounded;
    // The limit is inclusive: the 100-byte body is refused at 99 and accepted at 100.
    bounded.maxBodyBytes = 99;
    EXPECT_NE(failure(client, "/big", bounded).find("larger than 99 bytes"), std::string::npos);
    bounded.maxBodyBytes = 100;
    EXPECT_EQ(failure(client, "/big", bounded), "(fetched)");
    EXPECT_THROW(client.get("http://127.0.0.1:1/"), NetError);
    // A build without hosts gives addresses without one.
    for (const char* unconfigured : {"", "https:///files.json"}) {
        try {
            client.get(unconfigured);
            ADD_FAILURE() << "fetched " << unconfigured;
        } catch (const NetError& error) {
            EXPECT_NE(std::string(error.what()).find("no host configured"), std::string::npos)
                << error.what();
        }
    }
}

// A body that trickles in far below any real link's speed ends the transfer, even though
// bytes keep coming: 300 bytes at 50 bytes a second would take six seconds.
TEST_F(HttpsClientTest, ATransferFarBelowTheLowSpeedLimitIsEnded) {
    testkit::Response drip = testkit::Response::text(std::string(300, 'd'));
    drip.dripInterval = std::chrono::milliseconds(20);
    server.serve("/drip", drip);
    NetSettings settings{server.caCertificatePath()};
    // One second below 1024 bytes a second ends the transfer, long before the six seconds the
    // whole body needs.
    settings.stallTimeoutSeconds = 1;
    settings.lowSpeedBytesPerSecond = 1024;
    HttpsClient client(settings);
    const std::string error = failure(client, "/drip");
    EXPECT_NE(error.find("too slow"), std::string::npos) << error;
}

TEST_F(HttpsClientTest, RedirectsAreFollowedOrHandedBack) {
    server.serveFile("/target", "here");
    server.redirect("/moved", server.url("/target"), 302);
    HttpsClient client = trusted();
    EXPECT_EQ(client.get(server.url("/moved")).body, "here");
    HttpRequest manual;
    // With both switches off the 302 comes back as a plain response, so its status and target can
    // be read instead of "here".
    manual.followRedirects = false;
    manual.failOnHttpError = false;
    const HttpResponse response = client.get(server.url("/moved"), manual);
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.header("location"), server.url("/target"));
}

TEST_F(HttpsClientTest, StreamsTheBodyInPieces) {
    server.serveFile("/file", std::string(50000, 'y'), "Wed, 21 Oct 2015 07:28:00 GMT");
    HttpsClient client = trusted();
    std::string received;
    long status = 0;
    client.stream(
        server.url("/file"), {}, [&](const HttpResponse& head) { status = head.status; },
        [&](std::string_view chunk) {
            // Where the body is split is up to the client, so the pieces are joined and the total
            // is checked.
            received += chunk;
            return true;
        });
    EXPECT_EQ(status, 200);
    EXPECT_EQ(received.size(), 50000u);
    // A callback that returns false ends the transfer, and the caller sees that as a NetError, not
    // as a short success.
    EXPECT_THROW(client.stream(server.url("/file"), {}, {}, [](std::string_view) { return false; }),
                 NetError);
}

} // namespace
} // namespace hn::cli
