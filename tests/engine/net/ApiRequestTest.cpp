/*
 * Sends HTTPS requests to a local test server and checks which answers count as a success. The
 * fixture holds the server and the network manager, and its helper turns the callback-based
 * request into a blocking call by spinning the event loop until an answer is stored. The test then
 * sends a table of whole and cut answers through that one path, setting the server's answer before
 * each request.
 */
#include "engine/net/ApiRequest.h"

#include "kit/HttpsServer.h"
#include "support/QtEventLoop.h"

#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace hn {
namespace {

class ApiRequestTest : public testing::Test {
protected:
    // gtest runs this before it builds the first fixture, so the Qt application is asked for
    // before a network manager member exists.
    static void SetUpTestSuite() { test::coreApplication(); }

    ApiResponse get(const std::string& path) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Without the test server's own CA the TLS handshake would be refused. Only this local
        // copy of the default configuration is changed.
        ssl.addCaCertificates(
            QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
        const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        // Stays empty until the callback runs, which tells "no answer yet" from an answer whose
        // fields are all defaults.
        std::optional<ApiResponse> response;
        ApiRequest::get(manager,
                        QUrl(QStringLiteral("https://") + host + QString::fromStdString(path)), ssl,
                        ServerRedirectPolicy(host), {},
                        [&response](ApiResponse answer) { response = std::move(answer); });
        EXPECT_TRUE(test::spinUntil([&] { return response.has_value(); }));
        return response.value_or(ApiResponse{});
    }

    testkit::HttpsServer server;
    QNetworkAccessManager manager;
};

// An answer whose connection closes before the length it announced is a failure of the request
// itself, whatever its status says, as curl's "transfer closed with bytes remaining" is.
TEST_F(ApiRequestTest, AnAnswerCutBeforeItsLengthIsAnError) {
    const std::string body(5009, 'x');
    testkit::Response cut = testkit::Response::text(body);
    cut.cutAfterBytes = 1807;
    testkit::Response cutChunked = testkit::Response::text(body);
    // Chunked answers announce no total length, so here the cut has to be noticed from the
    // unfinished chunk.
    cutChunked.chunked = true;
    cutChunked.cutAfterBytes = 1807;
    const struct {
        const char* name;
        testkit::Response answer;
        bool succeeds;
        int status;
    } cases[] = {
        {"whole", testkit::Response::text(body), true, 200},
        // A status that says the request failed is still an answer, which the caller reads.
        {"whole, of a server error", testkit::Response::text(body, 500), true, 500},
        {"whole, not found", testkit::Response::text(body, 404), true, 404},
        {"cut after 1807 of 5009 bytes", cut, false, 0},
        {"cut inside a chunk", cutChunked, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/v2/servers", c.answer);
        const ApiResponse response = get("/v2/servers");
        EXPECT_EQ(response.succeeded(), c.succeeds) << response.error.toStdString();
        if (c.succeeds) {
            EXPECT_EQ(response.status, c.status);
            EXPECT_EQ(response.body.size(), qsizetype(body.size()));
        } else {
            // The bytes that did arrive before the cut must not reach the caller as if they were a
            // body.
            EXPECT_FALSE(response.error.isEmpty());
            EXPECT_TRUE(response.body.isEmpty());
        }
    }
}

} // namespace
} // namespace hn
