/*
 * Exercises sending a report over HTTPS, from the switch and host in an information dictionary,
 * through the endpoint built from that host, to a POST and the verdict on its answer. The switch
 * tests pass plain maps to static functions and need no server. The send tests talk to the HTTPS
 * server their fixture owns: settings() points at it and trusts its certificate, receipt() builds
 * answers for it, and send() turns the returned future into an Outcome. A test registers its
 * answer before it sends, because the verdict depends on what the server holds at that moment.
 */
#include "services/reports/ReportDelivery.h"

#include "kit/HttpsServer.h"
#include "services/reports/ReportDeliveryError.h"
#include "support/QtEventLoop.h"

#include <QDateTime>
#include <QSslCertificate>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace hn {
namespace {

using Kind = ReportDeliveryError::Kind;

// The value must be a boolean true or a number equal to one, so 1.0 counts while 0.5 and 2 do not.
// QVariant::toBool() could not stand in for this check: it gives true for 2 and for the text
// "true", both of which have to leave delivery off.
TEST(ReportDeliverySwitch, IsOnOnlyForTrueOrTheNumberOne) {
    const struct {
        const char* name;
        std::optional<QVariant> value; // none: the key is absent
        bool enabled;
    } cases[] = {
        {"absent", std::nullopt, false},
        {"true", QVariant(true), true},
        {"false", QVariant(false), false},
        {"one", QVariant(qint64(1)), true},
        {"two", QVariant(qint64(2)), false},
        {"zero", QVariant(qint64(0)), false},
        {"realOne", QVariant(1.0), true},
        {"realHalf", QVariant(0.5), false},
        {"text", QVariant(QStringLiteral("true")), false},
        {"date", QVariant(QDateTime::currentDateTimeUtc()), false},
        {"array", QVariant(QVariantList{true}), false},
    };
    for (const auto& c : cases) {
        // The unrelated entry keeps the map from being empty, so the "absent" case tests a missing
        // key and not a missing dictionary.
        QVariantMap info{{QStringLiteral("CFBundleVersion"), QStringLiteral("1")}};
        if (c.value)
            info.insert(QLatin1String(ReportDelivery::enabledKey), *c.value);
        EXPECT_EQ(ReportDelivery::enabledIn(info), c.enabled) << c.name;
    }
}

// The configured text may hold a host and a port, nothing more. A path, user name, query, scheme
// or blank in it gives an invalid URL instead of an endpoint that quietly leads elsewhere:
// "reports.example.test/other" is refused, not cut down to its host.
TEST(ReportDeliverySwitch, TheEndpointIsHttpsOnTheConfiguredHost) {
    const struct {
        const char* host;
        const char* endpoint; // "" for none
    } cases[] = {
        {"reports.example.test", "https://reports.example.test/haulnet/api/reports"},
        {"reports.example.test:8443", "https://reports.example.test:8443/haulnet/api/reports"},
        {"", ""},
        {"reports.example.test/other", ""},
        {"user@reports.example.test", ""},
        {"reports.example.test?x=1", ""},
        {"http://reports.example.test", ""},
        {"a b", ""},
    };
    for (const auto& c : cases) {
        const QUrl url = ReportDelivery::endpointFor(QString::fromUtf8(c.host));
        // An invalid URL is turned into an empty string, which compares equal to the "" of the
        // refused rows.
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), QString::fromUtf8(c.endpoint))
            << c.host;
    }
}

// Both entries have to be good at once, and the host is judged by the same rule as the endpoint: a
// host with a path switches delivery off even when the switch is on. The number 7 shows that the
// type counts too, since QVariant would readily convert it to the text "7".
TEST(ReportDeliverySwitch, IsOnOnlyWhenSwitchedOnWithAUsableServiceHost) {
    const QString host = QStringLiteral("reports.example.test");
    const struct {
        const char* name;
        std::optional<QVariant> on;   // none: the key is absent
        std::optional<QVariant> host; // none: the key is absent
        bool enabled;
    } cases[] = {
        {"switch absent, a host", std::nullopt, QVariant(host), false},
        {"switched off, a host", QVariant(false), QVariant(host), false},
        {"switched on, a host", QVariant(true), QVariant(host), true},
        {"switched on, a host with a port", QVariant(true),
         QVariant(QStringLiteral("reports.example.test:8443")), true},
        {"switched on, no host", QVariant(true), std::nullopt, false},
        {"switched on, an empty host", QVariant(true), QVariant(QString()), false},
        {"switched on, a host no https endpoint takes", QVariant(true),
         QVariant(QStringLiteral("reports.example.test/other")), false},
        {"switched on, a host that is no text", QVariant(true), QVariant(qint64(7)), false},
        {"switched off, no host", QVariant(false), std::nullopt, false},
        {"switch absent, no host", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        QVariantMap info{{QStringLiteral("CFBundleVersion"), QStringLiteral("1")}};
        if (c.on)
            info.insert(QLatin1String(ReportDelivery::enabledKey), *c.on);
        if (c.host)
            info.insert(QLatin1String(ReportDelivery::hostKey), *c.host);
        EXPECT_EQ(ReportDelivery::enabled(info), c.enabled) << c.name;
    }
}

TEST(ReportDeliverySwitch, ThisTestProgramsBuildHasDeliveryOff) {
    // The tests run outside a bundle: no information dictionary, so no delivery.
    EXPECT_FALSE(ReportDelivery::enabled());
    EXPECT_FALSE(ReportDelivery::endpoint().isValid());
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own server,
// whose request and connection counts owe nothing to the tests before it.
class ReportDeliverySend : public testing::Test {
protected:
    // Qt's networking needs an application object, so this has to run before the suite's first
    // send.
    static void SetUpTestSuite() { test::coreApplication(); }

    // Builds a new value on each call, so a test can spoil one member of its copy, such as the
    // scheme or a time limit, and leave the rest usable.
    ReportDelivery::Settings settings() const {
        ReportDelivery::Settings s;
        s.enabled = true;
        s.endpoint = QUrl(QString::fromStdString(server.url(ReportDelivery::path)));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The server's own authority is added to the default ones. Without it the TLS handshake
        // would be refused, and the tests would see a transport failure in place of the answer
        // they serve.
        ssl.addCaCertificates(
            QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
        s.ssl = ssl;
        return s;
    }

    // Holds a receipt or a failure, not both. When the wait runs out it holds neither, and detail
    // says "never finished"; a test that compares only the failure with none would take that for
    // success.
    struct Outcome {
        std::optional<ReportDelivery::Receipt> receipt;
        std::optional<Kind> failure;
        QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
        std::string detail;
    };

    static Outcome send(const QString& text, const ReportDelivery::Settings& with,
                        const QUuid& id = reportId) {
        QFuture<ReportDelivery::Receipt> future = ReportDelivery::send(id, text, with);
        // Calling result() on an unfinished future blocks the thread, so the event loop is spun
        // until the future has finished, and only then is the result read.
        if (!test::spinUntil([&] { return future.isFinished(); }))
            return {std::nullopt, std::nullopt, QNetworkReply::NoError, "never finished"};
        Outcome outcome;
        try {
            // result() throws again what the send failed with. Only ReportDeliveryError becomes an
            // Outcome; another exception leaves this function and fails the test.
            outcome.receipt = future.result();
        } catch (const ReportDeliveryError& error) {
            outcome.failure = error.kind();
            outcome.networkError = error.networkError();
            outcome.detail = error.what();
        }
        return outcome;
    }
    Outcome send(const QString& text = QStringLiteral("the game froze")) const {
        return send(text, settings());
    }

    // Padding goes after the closing brace, where JSON allows blanks, so the body keeps its
    // meaning and only its size changes. With padTo 4096 the body is exactly 4096 bytes long; a
    // padTo below the natural length, such as the default 0, changes nothing.
    static testkit::Response receipt(const std::string& status, const std::string& id,
                                     std::size_t padTo = 0) {
        std::string body = "{\"status\":\"" + status + "\",\"id\":\"" + id + "\"}";
        if (body.size() < padTo)
            body.append(padTo - body.size(), ' ');
        return testkit::Response::text(body);
    }

    static inline const QUuid reportId =
        QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    // These two spell the same UUID as reportId, so an answer in either case has to match the
    // report that was sent.
    static inline const std::string upperId = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    static inline const std::string lowerId = "0f8fad5b-d9cb-469f-a165-70867728950e";

    testkit::HttpsServer server;
};

TEST_F(ReportDeliverySend, AnAcceptedReportGivesItsReceipt) {
    // The answer carries the id in lower case while the payload writes it in upper case, so the
    // match has to be made on the UUID's value and not on its text.
    server.serve(ReportDelivery::path, receipt("accepted", lowerId));
    // The blanks around the text are deliberate: the body is compared below with the payload of
    // the same untrimmed text, so trimming on the way out would fail the test.
    const Outcome outcome = send(QStringLiteral("  the game froze\n"));
    ASSERT_TRUE(outcome.receipt) << outcome.detail;
    EXPECT_EQ(outcome.receipt->id, reportId);
    EXPECT_EQ(outcome.receipt->status, "accepted");

    const auto requests = server.requests(ReportDelivery::path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(
        requests[0].body,
        ReportDelivery::payload(reportId, QStringLiteral("  the game froze\n")).toStdString());
    EXPECT_FALSE(requests[0].header("Cookie"));
}

TEST_F(ReportDeliverySend, AnythingButAnAcceptingReceiptFromTheEndpointFails) {
    // The refused statuses 201 and 500 carry a receipt that would pass under the default status,
    // so the status alone can be the cause of their failure.
    testkit::Response created = receipt("accepted", upperId);
    created.status = 201;
    testkit::Response empty = testkit::Response::text("", 204);
    testkit::Response serverError = receipt("accepted", upperId);
    serverError.status = 500;
    testkit::Response oversized = receipt("accepted", upperId, 4097);
    // The kind tells what was wrong: the status gives badServerResponse, a body over 4096 bytes
    // dataLengthExceedsMaximum, JSON that is no receipt decoding, and a well-formed receipt with
    // another id or status cannotParseResponse. The status is compared exactly, so "Accepted" does
    // not pass for "accepted".
    const struct {
        const char* name;
        testkit::Response answer;
        std::optional<Kind> failure; // none: accepted
    } cases[] = {
        {"accepted", receipt("accepted", upperId), std::nullopt},
        {"answerAtItsBound", receipt("accepted", upperId, 4096), std::nullopt},
        {"answerOneByteOver", oversized, Kind::dataLengthExceedsMaximum},
        {"created", created, Kind::badServerResponse},
        {"noContent", empty, Kind::badServerResponse},
        {"serverError", serverError, Kind::badServerResponse},
        {"receiptForAnotherReport", receipt("accepted", "1F8FAD5B-D9CB-469F-A165-70867728950E"),
         Kind::cannotParseResponse},
        {"statusInOtherCase", receipt("Accepted", upperId), Kind::cannotParseResponse},
        {"statusRejected", receipt("rejected", upperId), Kind::cannotParseResponse},
        {"notAReceipt", testkit::Response::text("{\"ok\":true}"), Kind::decoding},
    };
    for (const auto& c : cases) {
        server.serve(ReportDelivery::path, c.answer);
        const Outcome outcome = send();
        EXPECT_EQ(outcome.failure, c.failure) << c.name << ": " << outcome.detail;
        // This check is needed beside the one above: a send that never finished has no failure
        // either, and would pass for an accepted one if the receipt were not asked for.
        EXPECT_EQ(outcome.receipt.has_value(), !c.failure) << c.name;
    }
}

TEST_F(ReportDeliverySend, ARedirectIsTheAnswerAndIsNeverFollowed) {
    server.serve("/elsewhere", receipt("accepted", upperId));
    // The first target leads back to the endpoint itself, the second to a path that would answer
    // with an accepting receipt. Following the second would therefore show up as a success, and
    // following either as a second request.
    const std::string targets[] = {server.url(ReportDelivery::path), server.url("/elsewhere")};
    for (const std::string& target : targets) {
        for (const int status : {301, 302, 307, 308}) {
            // The requests of earlier passes are dropped, so the count of one below belongs to
            // this status and target alone.
            server.clearRequests();
            server.redirect(ReportDelivery::path, target, status);
            const Outcome outcome = send();
            EXPECT_EQ(outcome.failure, Kind::badServerResponse) << target << " " << status;
            EXPECT_EQ(server.requestCount(), 1u) << target << " " << status;
        }
    }
}

TEST_F(ReportDeliverySend, EverySendHasASessionOfItsOwnWithoutCookies) {
    testkit::Response withCookie = receipt("accepted", upperId);
    // Path=/ makes the cookie apply to the endpoint as well, and Secure suits an HTTPS server. A
    // cookie store shared between sends would thus return it with the second and third request.
    withCookie.headers.push_back({"Set-Cookie", "session=abc; Path=/; Secure"});
    server.serve(ReportDelivery::path, withCookie);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(send().receipt) << i;
    const auto requests = server.requests(ReportDelivery::path);
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests)
        EXPECT_FALSE(request.header("Cookie")) << request.connection;
    // No connection of one send is reused by the next.
    EXPECT_EQ(server.connectionCount(), 3u);
}

// Both sends use the same default reportId, so a refused attempt must leave nothing behind that
// keeps the same report from being sent again.
TEST_F(ReportDeliverySend, AFailedSendCanBeRepeated) {
    testkit::Response serverError = receipt("accepted", upperId);
    serverError.status = 503;
    server.serve(ReportDelivery::path, serverError);
    EXPECT_EQ(send().failure, Kind::badServerResponse);
    server.serve(ReportDelivery::path, receipt("accepted", upperId));
    EXPECT_TRUE(send().receipt);
}

TEST_F(ReportDeliverySend, AStalledAnswerEndsAtTheTimeOut) {
    testkit::Response silentHead = receipt("accepted", upperId);
    silentHead.delayBeforeHeaders = std::chrono::seconds(30);
    testkit::Response silentBody = receipt("accepted", upperId);
    // The head and five bytes of the body arrive before the silence, so the time limits must also
    // hold once an answer has begun.
    silentBody.stallAfterBytes = 5;
    // In each case one limit is 300 milliseconds and the other 30 seconds, so only the short one
    // can end the send in good time. The first two cases rest on requestTimeout. The third stalls
    // just as the second does but swaps the limits, so resourceTimeout has to end it.
    const struct {
        const char* name;
        testkit::Response answer;
        std::chrono::milliseconds requestTimeout;
        std::chrono::milliseconds resourceTimeout;
    } cases[] = {
        {"silentBeforeTheHead", silentHead, std::chrono::milliseconds(300),
         std::chrono::seconds(30)},
        {"silentInTheBody", silentBody, std::chrono::milliseconds(300), std::chrono::seconds(30)},
        {"wholeExchangeTooLong", silentBody, std::chrono::seconds(30),
         std::chrono::milliseconds(300)},
    };
    for (const auto& c : cases) {
        server.serve(ReportDelivery::path, c.answer);
        ReportDelivery::Settings with = settings();
        with.requestTimeout = c.requestTimeout;
        with.resourceTimeout = c.resourceTimeout;
        const Outcome outcome = send(QStringLiteral("report"), with);
        EXPECT_EQ(outcome.failure, Kind::transport) << c.name << ": " << outcome.detail;
        EXPECT_EQ(outcome.networkError, QNetworkReply::TimeoutError) << c.name;
    }
}

TEST_F(ReportDeliverySend, NothingIsSentWhenDeliveryIsOffOrTheTextCannotGo) {
    // An accepting answer stands ready, so a send that went out by mistake would succeed and be
    // noticed.
    server.serve(ReportDelivery::path, receipt("accepted", upperId));
    ReportDelivery::Settings off = settings();
    off.enabled = false;
    ReportDelivery::Settings plainHttp = settings();
    plainHttp.endpoint.setScheme(QStringLiteral("http"));
    ReportDelivery::Settings noHost = settings();
    noHost.endpoint = ReportDelivery::endpointFor(QString());
    ReportDelivery::Settings notAUrl = settings();
    // Strict parsing refuses the blank in the host, which leaves an invalid URL in the settings.
    notAUrl.endpoint =
        QUrl(QStringLiteral("https://exa mple.test/haulnet/api/reports"), QUrl::StrictMode);
    // Blank text with delivery off reports unsupportedURL and not the length failure, which fixes
    // the order: settings are judged before the text. The text of 96001 letters is one byte over
    // the bound.
    const struct {
        const char* name;
        ReportDelivery::Settings with;
        QString text;
        Kind failure;
    } cases[] = {
        {"switchedOff", off, QStringLiteral("report"), Kind::unsupportedURL},
        {"plainHttp", plainHttp, QStringLiteral("report"), Kind::unsupportedURL},
        {"noHost", noHost, QStringLiteral("report"), Kind::unsupportedURL},
        {"notAUrl", notAUrl, QStringLiteral("report"), Kind::unsupportedURL},
        {"switchedOffBlankText", off, QStringLiteral("  "), Kind::unsupportedURL},
        {"blankText", settings(), QStringLiteral(" \n "), Kind::dataLengthExceedsMaximum},
        {"textTooLong", settings(), QString(96001, 'a'), Kind::dataLengthExceedsMaximum},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(send(c.text, c.with).failure, c.failure) << c.name;
        // The count is not reset between cases, so it has to stay at zero through the whole table;
        // even a bare connection without a request would fail here.
        EXPECT_EQ(server.connectionCount(), 0u) << c.name;
    }
}

} // namespace
} // namespace hn
