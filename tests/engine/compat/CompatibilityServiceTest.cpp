/*
 * Tests the comparison of an installed game's version with the versions a server says it supports,
 * and the rule for which redirects may be followed. The fixture writes a small executable with a
 * version resource and runs a local HTTPS server; check() points a new service at that server,
 * makes it trust the server's certificate and waits for the result. Failures do not raise errors:
 * the state becomes unknown, and whichever of the two versions could be determined is still
 * reported.
 */
#include "engine/compat/CompatibilityService.h"

#include "VersionResourceBytes.h"
#include "engine/net/ServerRedirectPolicy.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryDirectory.h"
#include "support/QtEventLoop.h"
#include "support/QtWarnings.h"

#include <QSslCertificate>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace hn {
namespace {

using State = CompatibilityResult::State;

TEST(ServerRedirectPolicy, FollowsOnlyHttpsToTheApiHost) {
    // The configured host has capitals and a port, and neither counts in the comparison: the same
    // name in lower case, without a port or with port 9999, is allowed. The whole name must match,
    // so a host that merely begins with it is refused.
    const ServerRedirectPolicy policy(QStringLiteral("API.Example.test:8443"));
    const struct {
        const char* target;
        bool allowed;
    } cases[] = {
        {"https://api.example.test/v2/other?x=1", true},
        {"https://API.EXAMPLE.TEST:9999/v2/version", true},
        {"http://api.example.test/v2/version", false},
        {"https://other.example.test/v2/version", false},
        {"https://api.example.test.evil.test/v2/version", false},
        {"ftp://api.example.test/", false},
        {"/v2/version", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(policy.allows(QUrl(QString::fromUtf8(c.target))), c.allowed) << c.target;
    // An empty host matches nothing, so no redirect is allowed.
    EXPECT_FALSE(ServerRedirectPolicy(QString()).allows(QUrl("https://x.test/")));
}

class CompatibilityServiceCheck : public testing::Test {
protected:
    static void SetUpTestSuite() { test::coreApplication(); }

    CompatibilityServiceCheck() {
        executable = QString::fromStdString(
            folder
                .writeFile("eurotrucks2.exe",
                           test::executableBytes(512, {test::VersionBlock{}}).toStdString())
                .string());
    }

    std::string apiHost() const { return "127.0.0.1:" + std::to_string(server.port()); }

    CompatibilityResult check(GameKind game, const QString& path, ApiRequest::Limits limits = {}) {
        CompatibilityService service(
            CompatibilityService::Options{QString::fromStdString(apiHost()), limits});
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The server's certificate authority is added to the defaults for this service alone;
        // without it the TLS handshake would fail and the answers would not arrive.
        ssl.addCaCertificates(
            QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
        service.setSslConfiguration(ssl);
        QFuture<CompatibilityResult> future = service.check(game, path);
        // Runs the event loop while waiting, and the service stays alive in this scope until the
        // future has finished.
        test::spinUntil([&] { return future.isFinished(); });
        return future.result();
    }

    // Takes the Euro Truck Simulator 2 version first, then the American Truck Simulator one. The
    // values are pasted into the JSON without escaping, so they must not contain quotes or
    // backslashes.
    static testkit::Response versions(const std::string& ets2, const std::string& ats,
                                      int status = 200) {
        return testkit::Response::text("{\"supported_game_version\":\"" + ets2 +
                                           "\",\"supported_ats_game_version\":\"" + ats + "\"}",
                                       status);
    }

    testkit::HttpsServer server;
    testkit::TemporaryDirectory folder{"hn-compat"};
    QString executable;
};

TEST_F(CompatibilityServiceCheck, ComparesTheInstalledVersionWithTheAnswer) {
    const std::string padded(100'000, ' ');
    const struct {
        const char* name;
        testkit::Response answer;
        GameKind game;
        CompatibilityResult expected;
    } cases[] = {
        {"compatible",
         versions("1.50", "1.49s"),
         GameKind::ets2,
         {State::compatible, "1.50.3.7", "1.50"}},
        {"mismatch",
         versions("1.50", "1.49s"),
         GameKind::ats,
         {State::mismatch, "1.50.3.7", "1.49s"}},
        {"serverError",
         versions("1.50", "1.49", 500),
         GameKind::ets2,
         {State::unknown, "1.50.3.7", std::nullopt}},
        {"otherSuccessStatus",
         versions("1.50", "1.49", 203),
         GameKind::ets2,
         {State::unknown, "1.50.3.7", std::nullopt}},
        {"bodyOverBound",
         testkit::Response::text(padded),
         GameKind::ets2,
         {State::unknown, "1.50.3.7", std::nullopt}},
        {"invalidPatternForOtherGame",
         versions("1.50", "*.1"),
         GameKind::ets2,
         {State::unknown, "1.50.3.7", std::nullopt}},
    };
    for (const auto& c : cases) {
        server.serve("/v2/version", c.answer);
        EXPECT_EQ(check(c.game, executable), c.expected) << c.name;
    }
}

TEST_F(CompatibilityServiceCheck, FollowsRedirectsOnlyToHttpsOnTheApiHost) {
    const std::string port = std::to_string(server.port());
    server.serve("/v2/moved", versions("1.50", "1.49"));
    const struct {
        const char* name;
        std::string location;
        CompatibilityResult expected;
    } cases[] = {
        {"sameHostOtherPath",
         "https://127.0.0.1:" + port + "/v2/moved",
         {State::compatible, "1.50.3.7", "1.50"}},
        {"relative", "/v2/moved", {State::compatible, "1.50.3.7", "1.50"}},
        {"otherHost",
         "https://localhost:" + port + "/v2/moved",
         {State::unknown, "1.50.3.7", std::nullopt}},
        {"plainHttp",
         "http://127.0.0.1:" + port + "/v2/moved",
         {State::unknown, "1.50.3.7", std::nullopt}},
    };
    for (const auto& c : cases) {
        server.redirect("/v2/version", c.location);
        // The counter runs on between cases, so it is cleared to make the count below belong to
        // this redirect alone.
        server.clearRequests();
        EXPECT_EQ(check(GameKind::ets2, executable), c.expected) << c.name;
        // An unknown result alone could also come from a bad answer; a count of 0 shows that the
        // refused target was not requested at all.
        EXPECT_EQ(server.requestCount("/v2/moved"), c.expected.state == State::compatible ? 1u : 0u)
            << c.name;
    }
}

TEST_F(CompatibilityServiceCheck, EndsUnknownWhenEitherSideIsMissing) {
    server.serve("/v2/version", versions("1.50", "1.49"));
    // The supported version is still reported when the installed one cannot be read.
    EXPECT_EQ(check(GameKind::ets2, executable + QStringLiteral(".missing")),
              (CompatibilityResult{State::unknown, std::nullopt, "1.50"}));

    testkit::Response stalled = versions("1.50", "1.49");
    stalled.stallAfterBytes = 3;
    server.serve("/v2/version", stalled);
    // Here the second limit, 200 ms, runs out long before the first, 2000 ms. The next test makes
    // the first one the shorter, so the two limits are each seen to end a stalled answer.
    const ApiRequest::Limits shortLimits{std::chrono::milliseconds(2000),
                                         std::chrono::milliseconds(200)};
    EXPECT_EQ(check(GameKind::ets2, executable, shortLimits),
              (CompatibilityResult{State::unknown, "1.50.3.7", std::nullopt}));
}

// The server falls silent longer than a request may wait: Qt ends the reply, and a reply that
// has ended is not read.
TEST_F(CompatibilityServiceCheck, AnAnswerThatFallsSilentEndsUnknownAndIsNotReadAfterItsEnd) {
    testkit::Response stalled = versions("1.50", "1.49");
    stalled.stallAfterBytes = 3;
    server.serve("/v2/version", stalled);
    // Must exist before the check starts, so that it catches warnings given while the reply ends.
    const test::QtWarnings warnings;
    const ApiRequest::Limits silence{std::chrono::milliseconds(200),
                                     std::chrono::milliseconds(60000)};
    EXPECT_EQ(check(GameKind::ets2, executable, silence),
              (CompatibilityResult{State::unknown, "1.50.3.7", std::nullopt}));
    // Qt warns when a closed device is read, so an empty text shows that the ended reply was left
    // alone.
    EXPECT_EQ(warnings.text(), "");
}

TEST_F(CompatibilityServiceCheck, WithoutAConfiguredHostIsUnknown) {
    CompatibilityService service(CompatibilityService::Options{QString(), {}});
    QFuture<CompatibilityResult> future = service.check(GameKind::ets2, executable);
    test::spinUntil([&] { return future.isFinished(); });
    EXPECT_EQ(future.result(), (CompatibilityResult{State::unknown, "1.50.3.7", std::nullopt}));
    // Without a host no request goes out, yet the installed version is still read from the file.
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace
} // namespace hn
