/*
 * Checks how the body of an answer is decoded into a receipt, and that whatever cannot be decoded
 * ends in the one failure kind decoding. The status may be any text here, as "queued" shows;
 * whether it means acceptance is decided by the send.
 */
#include "services/reports/ReportDelivery.h"
#include "services/reports/ReportDeliveryError.h"

#include <gtest/gtest.h>
#include <optional>

namespace hn {
namespace {

TEST(ReportReceipt, ReadsStatusAndAStrictUuid) {
    const QUuid id = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    // The id has to be the plain hyphenated form in either case. QUuid::fromString() alone would
    // be too lenient, as it also takes the form in braces. Unknown members are ignored, while a
    // missing member or one of the wrong type fails the whole receipt.
    const struct {
        const char* name;
        const char* body;
        std::optional<QString> status; // none: a decoding failure
    } cases[] = {
        {"upperCase", R"({"status":"accepted","id":"0F8FAD5B-D9CB-469F-A165-70867728950E"})",
         "accepted"},
        {"lowerCase", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","status":"queued"})",
         "queued"},
        {"extraMembers",
         R"({"status":"accepted","ticket":7,"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
         "accepted"},
        {"braces", R"({"status":"accepted","id":"{0f8fad5b-d9cb-469f-a165-70867728950e}"})",
         std::nullopt},
        {"noHyphens", R"({"status":"accepted","id":"0f8fad5bd9cb469fa16570867728950e"})",
         std::nullopt},
        {"blanksAround", R"({"status":"accepted","id":" 0f8fad5b-d9cb-469f-a165-70867728950e"})",
         std::nullopt},
        {"trailingText", R"({"status":"accepted","id":"0f8fad5b-d9cb-469f-a165-70867728950ex"})",
         std::nullopt},
        {"notHex", R"({"status":"accepted","id":"0g8fad5b-d9cb-469f-a165-70867728950e"})",
         std::nullopt},
        {"idNotText", R"({"status":"accepted","id":17})", std::nullopt},
        {"noStatus", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})", std::nullopt},
        {"statusNotText", R"({"status":true,"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
         std::nullopt},
        {"noId", R"({"status":"accepted"})", std::nullopt},
        {"array", R"([{"status":"accepted"}])", std::nullopt},
        {"notJson", "accepted", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        try {
            const auto receipt = ReportDelivery::Receipt::decode(QByteArray(c.body));
            // This has to come before the status is read, since an empty optional must not be
            // dereferenced. ASSERT_TRUE leaves the test at once, so the remaining cases do not run
            // after such a failure.
            ASSERT_TRUE(c.status) << c.name << " decoded";
            EXPECT_EQ(receipt.status, *c.status) << c.name;
            EXPECT_EQ(receipt.id, id) << c.name;
        } catch (const ReportDeliveryError& error) {
            // Reached when decoding threw, which is right only for rows without an expected
            // status.
            EXPECT_FALSE(c.status) << c.name << ": " << error.what();
            EXPECT_EQ(error.kind(), ReportDeliveryError::Kind::decoding) << c.name;
        }
    }
}

} // namespace
} // namespace hn
