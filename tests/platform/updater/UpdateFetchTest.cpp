/*
 * Runs downloads against a local HTTPS test server and checks which answers are accepted, which
 * are refused and how much of a body reaches the sink. The table tests set up their routes first,
 * then send each row through fetch, which waits for one download to end and hands back its error
 * text with the received bytes. An empty error text stands for success, so the tests compare its
 * emptiness with the expected outcome.
 */
#include "platform/update/UpdateFetch.h"

#include "kit/HttpsServer.h"
#include "support/QtEventLoop.h"
#include "support/QtWarnings.h"
#include "support/UpdateFixture.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

namespace hn {
namespace {

using namespace hn::test;

// The error is unset until the download's callback has run; after that an empty text means
// success.
struct Outcome {
    std::optional<QString> error;
    QByteArray body;
};

Outcome fetch(testkit::HttpsServer& server, const std::string& url, UpdateFetch::Limits limits) {
    coreApplication();
    QNetworkAccessManager manager;
    QByteArray body;
    QBuffer sink(&body);
    sink.open(QIODevice::WriteOnly);
    std::optional<QString> error;
    // The callback and the sink refer to locals of this function, so it must not return before the
    // callback has run. The wait below sees to that.
    UpdateFetch::start(manager, QUrl(QString::fromStdString(url)), trusting(server), sink, limits,
                       nullptr, [&](const QString& e) { error = e; });
    EXPECT_TRUE(spinUntil([&] { return error.has_value(); }));
    return {error, body};
}

TEST(UpdateFetch, FollowsRedirectsOnlyToHttpsOnTheSameHost) {
    testkit::HttpsServer server;
    server.serveFile("/feed", "the feed");
    server.redirect("/moved", "/feed");
    server.redirect("/absolute", server.url("/feed"));
    server.redirect("/plain", "http://127.0.0.1:" + std::to_string(server.port()) + "/feed");
    // The port is the server's own, so the host name is what sets this redirect apart from
    // /absolute.
    server.redirect("/elsewhere", "https://localhost:" + std::to_string(server.port()) + "/feed");
    // Leads back to itself and never to a body, so the fetch has to give up with an error.
    server.redirect("/loop", "/loop");
    struct Case {
        const char* path;
        bool succeeds;
    };
    const Case cases[] = {{"/moved", true},
                          {"/absolute", true},
                          {"/plain", false},
                          {"/elsewhere", false},
                          {"/loop", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome outcome = fetch(server, server.url(c.path), {});
        EXPECT_EQ(outcome.error->isEmpty(), c.succeeds) << outcome.error->toStdString();
        if (c.succeeds) {
            EXPECT_EQ(outcome.body, QByteArray("the feed"));
        }
    }
    // The routes /moved and /absolute reach the feed once each; a third request would mean that a
    // forbidden redirect was followed.
    EXPECT_EQ(server.requestCount("/feed"), 2u); // never over plain HTTP or to another host
}

TEST(UpdateFetch, BoundsTheBodyAndTheTimeWhileTheAnswerArrives) {
    testkit::HttpsServer server;
    const std::string body(10'000, 'b');
    testkit::Response chunked = testkit::Response::text(body);
    chunked.chunked = true; // no length announced: the bound must hold as bytes arrive
    testkit::Response announced = testkit::Response::text("short");
    // Five bytes arrive, far below the 1,000 allowed in its case; only the announced length is
    // over the bound.
    announced.headers.push_back({"Content-Length", "99999999"});
    announced.stallAfterBytes = 5;
    testkit::Response stalled = testkit::Response::text(body);
    stalled.stallAfterBytes = 100;
    testkit::Response cut = testkit::Response::text(body);
    // Half of the 10,000 bytes: within maximumBytes, but short of the exactBytes its case asks
    // for.
    cut.cutAfterBytes = 5000;
    server.serve("/chunked", chunked);
    server.serve("/announced", announced);
    server.serve("/stalled", stalled);
    server.serve("/cut", cut);
    server.serveFile("/exact", body);
    server.serve("/missing", testkit::Response::text("gone", 404));
    struct Case {
        const char* path;
        UpdateFetch::Limits limits;
        bool succeeds;
    };
    using namespace std::chrono_literals;
    // The bound is inclusive: 10,000 bytes fail at 9,999 and pass at 10,000. The second stalled
    // case sets the silence limit to 30 s, so that the limit on the whole time is the one to
    // strike. The last /exact case stays under its maximum and fails for one missing byte.
    const Case cases[] = {
        {"/chunked", {.maximumBytes = 9'999}, false},
        {"/chunked", {.maximumBytes = 10'000}, true},
        {"/announced", {.maximumBytes = 1'000}, false},
        {"/stalled", {.silenceTimeout = 300ms}, false},
        {"/stalled", {.silenceTimeout = 30s, .wholeTimeout = 300ms}, false},
        {"/cut", {.maximumBytes = 10'000, .exactBytes = 10'000}, false},
        {"/exact", {.maximumBytes = 10'000, .exactBytes = 10'000}, true},
        {"/exact", {.maximumBytes = 20'000, .exactBytes = 10'001}, false},
        {"/missing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A reply that Qt ended (the server fell silent) is not read after its end.
        const QtWarnings warnings;
        const Outcome outcome = fetch(server, server.url(c.path), c.limits);
        EXPECT_EQ(outcome.error->isEmpty(), c.succeeds) << outcome.error->toStdString();
        // Holds for failed downloads too: bytes written before the refusal may stay in the sink,
        // but not more than the bound.
        EXPECT_LE(outcome.body.size(), c.limits.maximumBytes);
        EXPECT_EQ(warnings.text(), "");
    }
}

TEST(UpdateFetch, RefusesAnAddressThatIsNotHttps) {
    testkit::HttpsServer server;
    const Outcome outcome = fetch(server, "http://127.0.0.1:1/feed", {});
    EXPECT_FALSE(outcome.error->isEmpty());
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
} // namespace hn
