/*
 * Drives a server list model against a local HTTPS server and a clock that moves only by hand, and
 * checks what it publishes, how often it asks and what a failure leaves behind. A test installs an
 * answer on the server, builds a model through the fixture, calls refresh and spins the event loop
 * until the returned future finishes. It then compares the model's state with the server's log of
 * requests. Server, defaults and clock are shared by the models of one test, and an installed
 * answer stays until it is replaced. A second refresh of the same model reaches the server only
 * after the clock has moved on by a minute.
 */
#include "services/servers/ServerListModel.h"

#include "ServerListJson.h"
#include "ServerListTestSupport.h"
#include "kit/HttpsServer.h"
#include "platform/core/MemoryUserDefaults.h"
#include "support/QtEventLoop.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace hn {
namespace {

using namespace std::chrono_literals;
using test::ServerJson;
using test::serverList;

// Nothing hands this path to the model, which gets only a host. The answers installed here are
// found because the model asks for the same path by itself.
const std::string path = "/v2/servers";

class ServerListRefresh : public testing::Test {
protected:
    // Qt's networking and event delivery need an application object, so it has to exist before the
    // first model is made.
    static void SetUpTestSuite() { test::coreApplication(); }

    // The members declared further down are already initialised when this body runs, so the server
    // and the list can be used here. Tests that install nothing else get this list.
    ServerListRefresh() { server.serveFile(path, listA); }

    // The address is a literal because the redirect cases use "localhost" with the same port as
    // the other host. The two must stay different names for one machine.
    std::string apiHost() const { return "127.0.0.1:" + std::to_string(server.port()); }

    // The limits default to the model's own; a test passes others when it has to rule out a
    // time-out as the cause of a failure.
    std::unique_ptr<ServerListModel>
    makeModel(ApiRequest::Limits limits = ServerListModel::requestLimits()) {
        // The clock's functions point at the fixture's `time`, so moving it later is seen by a
        // model that already exists. The model must therefore not outlive the fixture.
        auto model = std::make_unique<ServerListModel>(
            defaults,
            ServerListModel::Options{QString::fromStdString(apiHost()), limits, time.clock()});
        // This has to come before the first refresh: the server's certificate comes from a test
        // authority, and without that authority the TLS handshake would fail.
        model->setSslConfiguration(test::trustingTestServers(server));
        return model;
    }

    // One call of refresh, awaited; false when it did not end in time.
    static bool refreshed(ServerListModel& model) {
        // The future finishes after a success, after a failure and when no request was due. True
        // therefore says nothing about the outcome, and tests look at failed() or the request
        // count for that.
        QFuture<void> call = model.refresh();
        return test::spinUntil([&] { return call.isFinished(); });
    }

    static std::vector<qint64> idsOf(const ServerListModel& model) {
        std::vector<qint64> ids;
        for (const TruckServer& server : model.servers())
            ids.push_back(server.id);
        return ids;
    }

    // The ids tell which answer a model holds: 1 and 2 stand for this list, 3 for the other.
    const std::string listA = serverList({ServerJson{.id = 1}, ServerJson{.id = 2, .game = "ATS"}});
    const std::string listB = serverList({ServerJson{.id = 3}});
    MemoryUserDefaults defaults;
    testkit::HttpsServer server;
    test::ServerListClock time;
};

TEST_F(ServerListRefresh, PublishesTheListThenItsTimeThenTheFlags) {
    auto model = makeModel();
    std::vector<std::string> emitted;
    // The signals write into one vector, so their order relative to each other can be checked and
    // not just their number. They are connected before the refresh, because the first "loading" is
    // emitted at its start.
    const auto record = [&](auto signal, const char* name) {
        QObject::connect(model.get(), signal, [&emitted, name] { emitted.push_back(name); });
    };
    record(&ServerListModel::serversChanged, "servers");
    record(&ServerListModel::updatedChanged, "updated");
    record(&ServerListModel::failedChanged, "failed");
    record(&ServerListModel::loadingChanged, "loading");

    ASSERT_TRUE(refreshed(*model));
    EXPECT_EQ(idsOf(*model), (std::vector<qint64>{1, 2}));
    // An exact comparison works because the wall time stands still during the exchange.
    EXPECT_EQ(model->updated(), time.wall);
    EXPECT_FALSE(model->failed());
    EXPECT_FALSE(model->loading());
    // "loading" comes twice, on at the start and off at the end. A listener that waits for the
    // second one finds list, time and failure flag already settled.
    EXPECT_EQ(emitted,
              (std::vector<std::string>{"loading", "servers", "updated", "failed", "loading"}));
    const std::vector<testkit::RecordedRequest> requests = server.requests(path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, "");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_FALSE(requests[0].header("Cookie"));
}

TEST_F(ServerListRefresh, SendsAtMostOneRequestPerMinuteWhateverTheOutcome) {
    server.serve(path, testkit::Response::text("busy", 503));
    auto model = makeModel();
    ASSERT_TRUE(refreshed(*model));
    EXPECT_TRUE(model->failed());

    server.serveFile(path, listA);
    // The server would now answer well, but 59 seconds after the failed attempt the call ends
    // without a request, so the failure stays visible.
    time.advance(59s);
    ASSERT_TRUE(refreshed(*model));
    EXPECT_EQ(server.requestCount(path), 1u);
    EXPECT_TRUE(model->failed());

    // 59 s and 1 s make exactly 60 s, which is enough: the bound is inclusive.
    time.advance(1s);
    ASSERT_TRUE(refreshed(*model));
    EXPECT_EQ(server.requestCount(path), 2u);
    EXPECT_FALSE(model->failed());
}

TEST_F(ServerListRefresh, MeasuresTheMinuteOnTheMonotonicClock) {
    auto model = makeModel();
    ASSERT_TRUE(refreshed(*model));

    // The user sets the clock back ten hours: a minute later a request goes out.
    time.wall = time.wall.addSecs(-36'000);
    // Moved directly and not through advance(), which would shift the wall time as well.
    time.monotonic += 60s;
    ASSERT_TRUE(refreshed(*model));
    EXPECT_EQ(server.requestCount(path), 2u);
    // The published time is wall time, even though it now lies before the previous update.
    EXPECT_EQ(model->updated(), time.wall);

    // And set forward a day: the list is not stale, no request is due.
    time.wall = time.wall.addDays(1);
    // One second has passed since the last request by this clock, while the wall says a day.
    // Staleness and the minute between requests both follow this one.
    time.monotonic += 1s;
    EXPECT_FALSE(model->isStale());
    ASSERT_TRUE(refreshed(*model));
    EXPECT_EQ(server.requestCount(path), 2u);
}

TEST_F(ServerListRefresh, ACallWhileARequestIsInFlightReturnsAtOnce) {
    testkit::Response slow = testkit::Response::text(listA);
    // The delay keeps the first request open while the second call is made.
    slow.delayBeforeHeaders = 300ms;
    server.serve(path, slow);
    auto model = makeModel();

    QFuture<void> first = model->refresh();
    EXPECT_TRUE(model->loading());
    time.advance(61s); // only the request in flight holds the second call back
    QFuture<void> second = model->refresh();
    // No event loop has run since the call, so the second future was finished when refresh
    // returned it. It does not wait for the first one's answer.
    EXPECT_TRUE(second.isFinished());
    EXPECT_TRUE(model->loading());

    ASSERT_TRUE(test::spinUntil([&] { return first.isFinished(); }));
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(server.requestCount(path), 1u);
    EXPECT_EQ(idsOf(*model), (std::vector<qint64>{1, 2}));
}

TEST_F(ServerListRefresh, AFailedRefreshKeepsTheLastGoodList) {
    const std::string port = std::to_string(server.port());
    // The redirect target holds a valid list, so a redirect followed by mistake would show up as
    // id 3 and as a request to this path.
    server.serveFile("/v2/moved", listB);
    // One byte more than the largest body that is still accepted.
    testkit::Response overLimit = testkit::Response::text(std::string(2'000'001, ' '));
    const struct {
        const char* name;
        std::function<void()> serveFailure;
    } cases[] = {
        {"status503", [&] { server.serve(path, testkit::Response::text(listB, 503)); }},
        {"status204", [&] { server.serve(path, testkit::Response::text("", 204)); }},
        {"redirectToOtherHost",
         [&] { server.redirect(path, "https://localhost:" + port + "/v2/moved"); }},
        {"redirectToPlainHttp",
         [&] { server.redirect(path, "http://127.0.0.1:" + port + "/v2/moved"); }},
        {"notJson", [&] { server.serveFile(path, "<html>maintenance</html>"); }},
        {"serviceError", [&] { server.serveFile(path, serverList({ServerJson{}}, "true")); }},
        {"bodyOverLimit", [&] { server.serve(path, overLimit); }},
        {"connectionCut",
         [&] {
             testkit::Response cut = testkit::Response::text(listB);
             cut.cutAfterBytes = 10;
             server.serve(path, cut);
         }},
    };
    // Each case starts with a fresh model, which asks at once although the clock has not moved
    // since the previous case: the minute is counted per model.
    for (const auto& c : cases) {
        server.serveFile(path, listA);
        auto model = makeModel();
        ASSERT_TRUE(refreshed(*model)) << c.name;
        const QDateTime firstUpdate = model->updated();

        c.serveFailure();
        server.clearRequests();
        time.advance(60s);
        ASSERT_TRUE(refreshed(*model)) << c.name;
        EXPECT_TRUE(model->failed()) << c.name;
        // Only 60 s have passed since the success, well within the two minutes a list counts as
        // fresh. It is the failure that makes it stale.
        EXPECT_TRUE(model->isStale()) << c.name;
        EXPECT_FALSE(model->loading()) << c.name;
        EXPECT_EQ(idsOf(*model), (std::vector<qint64>{1, 2})) << c.name;
        EXPECT_EQ(model->updated(), firstUpdate) << c.name;
        EXPECT_EQ(server.requestCount("/v2/moved"), 0u) << c.name;

        // A later success clears the failure and replaces both list and time, so no failure has a
        // lasting effect on the model.
        server.serveFile(path, listB);
        time.advance(60s);
        ASSERT_TRUE(refreshed(*model)) << c.name;
        EXPECT_FALSE(model->failed()) << c.name;
        EXPECT_EQ(idsOf(*model), (std::vector<qint64>{3})) << c.name;
        EXPECT_EQ(model->updated(), time.wall) << c.name;
    }
}

TEST_F(ServerListRefresh, FollowsARedirectOnTheApiHost) {
    server.serveFile("/v2/moved", listB);
    // A relative target keeps scheme, host and port, unlike the refused redirects, which change
    // the host or the scheme.
    server.redirect(path, "/v2/moved");
    auto model = makeModel();
    ASSERT_TRUE(refreshed(*model));
    EXPECT_FALSE(model->failed());
    EXPECT_EQ(idsOf(*model), (std::vector<qint64>{3}));
}

TEST_F(ServerListRefresh, RefusesAnOversizedBodyWhileItArrives) {
    // Long time-outs: only the bound can end these exchanges in time.
    ApiRequest::Limits patient = ServerListModel::requestLimits();
    patient.requestTimeout = 120s;
    patient.resourceTimeout = 120s;

    testkit::Response endless = testkit::Response::text(std::string(4'000'000, ' '));
    // The server falls silent 100'000 bytes past the limit with the connection still open. Waiting
    // for the end of the body would never finish in time, so the model has to give up while
    // reading.
    endless.stallAfterBytes = 2'100'000;
    server.serve(path, endless);
    auto model = makeModel(patient);
    ASSERT_TRUE(refreshed(*model));
    EXPECT_TRUE(model->failed());

    testkit::Response endlessChunked = endless;
    // Chunked transfer announces no total length, so the excess can be noticed only by counting
    // the bytes that arrive.
    endlessChunked.chunked = true;
    server.serve(path, endlessChunked);
    time.advance(60s);
    ASSERT_TRUE(refreshed(*model));
    EXPECT_TRUE(model->failed());

    // A list of exactly the limit still comes through whole.
    std::string atLimit = listB;
    // Blanks before the closing brace are valid JSON. A list of n bytes gets 2'000'000 - n of them
    // and ends at exactly 2'000'000.
    atLimit.insert(atLimit.size() - 1, 2'000'000 - atLimit.size(), ' ');
    testkit::Response chunkedAtLimit = testkit::Response::text(atLimit);
    chunkedAtLimit.chunked = true;
    server.serve(path, chunkedAtLimit);
    time.advance(60s);
    ASSERT_TRUE(refreshed(*model));
    EXPECT_FALSE(model->failed());
    EXPECT_EQ(idsOf(*model), (std::vector<qint64>{3}));
}

TEST_F(ServerListRefresh, ACancelledRefreshChangesNothingButTheMinuteStillCounts) {
    // Run after a success and after a failure, to show that cancelling neither sets nor clears the
    // failure flag.
    for (const bool failedBefore : {false, true}) {
        server.serve(path, failedBefore ? testkit::Response::text("", 500)
                                        : testkit::Response::text(listA));
        auto model = makeModel();
        ASSERT_TRUE(refreshed(*model));
        ASSERT_EQ(model->failed(), failedBefore);
        const QList<TruckServer> before = model->servers();

        testkit::Response slow = testkit::Response::text(listB);
        slow.delayBeforeHeaders = 500ms;
        server.serve(path, slow);
        server.clearRequests();
        time.advance(60s);
        QFuture<void> call = model->refresh();
        // Cancelling waits until the request has reached the server. Earlier, there might be no
        // request to count and no connection to compare below.
        ASSERT_TRUE(test::spinUntil([&] { return server.requestCount(path) == 1; }));
        call.cancel();
        ASSERT_TRUE(test::spinUntil([&] { return !model->loading(); })) << failedBefore;
        EXPECT_TRUE(call.isFinished()) << failedBefore;
        // Long enough for the answer to arrive, had the request not ended.
        test::spinUntil([] { return false; }, 1s);
        EXPECT_EQ(model->failed(), failedBefore);
        EXPECT_EQ(model->servers(), before);

        server.serveFile(path, listB);
        // The log was cleared before the cancelled request, so a count of 1 means that this call,
        // 59 s later, sent nothing.
        time.advance(59s);
        ASSERT_TRUE(refreshed(*model));
        EXPECT_EQ(server.requestCount(path), 1u) << failedBefore;
        time.advance(1s);
        ASSERT_TRUE(refreshed(*model));
        EXPECT_EQ(idsOf(*model), (std::vector<qint64>{3})) << failedBefore;
        // The cancelled request was aborted with its connection, which an
        // answered one would have left open for the next request.
        const std::vector<testkit::RecordedRequest> requests = server.requests(path);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_NE(requests[1].connection, requests[0].connection) << failedBefore;
    }
}

TEST_F(ServerListRefresh, CancellingAFinishedCallIsHarmless) {
    auto model = makeModel();
    QFuture<void> call = model->refresh();
    ASSERT_TRUE(test::spinUntil([&] { return call.isFinished(); }));
    call.cancel();
    time.advance(60s);
    // The cancel came after the end, so the next due refresh must work like any other.
    server.serveFile(path, listB);
    ASSERT_TRUE(refreshed(*model));
    EXPECT_EQ(idsOf(*model), (std::vector<qint64>{3}));
    EXPECT_FALSE(model->failed());
}

TEST_F(ServerListRefresh, IsStaleUntilASuccessAndForTwoMinutesAfterIt) {
    auto model = makeModel();
    EXPECT_TRUE(model->isStale());
    ASSERT_TRUE(refreshed(*model));
    EXPECT_FALSE(model->isStale());
    // Exactly 120 s still counts as fresh; one millisecond more does not. Age alone makes the list
    // stale without marking it as failed.
    time.advance(120s);
    EXPECT_FALSE(model->isStale());
    time.advance(1ms);
    EXPECT_TRUE(model->isStale());
    EXPECT_FALSE(model->failed());
}

TEST_F(ServerListRefresh, WithoutAUsableHostEveryRefreshFails) {
    for (const char* host : {"", "api.example.test/path"}) {
        // Built by hand because makeModel passes the test server's own host. Neither value here is
        // a plain host name, yet the future still has to finish, with the failure flag set.
        auto model = std::make_unique<ServerListModel>(
            defaults, ServerListModel::Options{QString::fromUtf8(host),
                                               ServerListModel::requestLimits(), time.clock()});
        ASSERT_TRUE(refreshed(*model)) << host;
        EXPECT_TRUE(model->failed()) << host;
        EXPECT_FALSE(model->loading()) << host;
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ServerListRefresh, AModelGoneWithARequestInFlightLeavesTheCallFinished) {
    testkit::Response hanging = testkit::Response::text(listA);
    // The answer would come long after the test has ended, so only the model's destruction can
    // finish the call.
    hanging.delayBeforeHeaders = 60s;
    server.serve(path, hanging);
    auto model = makeModel();
    QFuture<void> call = model->refresh();
    ASSERT_TRUE(test::spinUntil([&] { return server.requestCount(path) == 1; }));
    model.reset();
    // Checked before the event loop runs again: destroying the model must itself finish the
    // future, or a caller waiting on it would hang.
    EXPECT_TRUE(call.isFinished());
    test::spinUntil([] { return false; }, 100ms); // late events find nothing to call
}

} // namespace
} // namespace hn
