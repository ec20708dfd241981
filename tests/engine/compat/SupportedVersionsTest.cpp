/*
 * Checks how the JSON answer naming the supported version of both games is turned into one pattern
 * per game, and which error kind a bad answer gives. The helper answer builds the body from raw
 * JSON values and can pad it to an exact size. One table covers acceptance and refusal, and a
 * second test reads the patterns back by game.
 */
#include "engine/compat/SupportedVersions.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace hn {
namespace {

using Kind = SupportedVersionsError::Kind;

// The two values are inserted as raw JSON, so callers bring their own quotes and can also pass
// null or a bare number.
std::string answer(const std::string& ets2, const std::string& ats, std::size_t size = 0) {
    std::string body = "{\"supported_game_version\":" + ets2 +
                       ",\"supported_ats_game_version\":" + ats + ",\"other\":[1,2]}";
    // The blanks go in before the closing brace, which keeps the JSON valid. A size of 99,999 thus
    // differs from 100,000 in length alone, and the second is already too large.
    if (body.size() < size)
        body.insert(body.size() - 1, size - body.size(), ' ');
    return body;
}

TEST(SupportedVersionsParse, AcceptsOnlyBoundedAnswersWithTwoValidPatterns) {
    const struct {
        const char* name;
        std::string body;
        std::optional<Kind> error;
    } cases[] = {
        {"valid", answer("\"1.50\"", "\"1.49.*.*s\""), std::nullopt},
        {"justUnderBound", answer("\"1.50\"", "\"1.49\"", 99'999), std::nullopt},
        {"atBound", answer("\"1.50\"", "\"1.49\"", 100'000), Kind::tooLarge},
        {"missingMember", "{\"supported_game_version\":\"1.50\"}", Kind::notDecodable},
        {"nullMember", answer("null", "\"1.49\""), Kind::notDecodable},
        {"numberMember", answer("\"1.50\"", "1.49"), Kind::notDecodable},
        {"notJson", "1.50", Kind::notDecodable},
        {"array", "[\"1.50\"]", Kind::notDecodable},
        {"oneInvalidPattern", answer("\"1.50\"", "\"*.49\""), Kind::invalidPattern},
    };
    for (const auto& c : cases) {
        const QByteArray body = QByteArray::fromStdString(c.body);
        if (!c.error) {
            EXPECT_NO_THROW(SupportedVersions::parse(body)) << c.name;
            // Without this, the code below would read an error kind that is not there.
            continue;
        }
        try {
            SupportedVersions::parse(body);
            // Reached only if parse returned normally; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SupportedVersionsError& error) {
            EXPECT_EQ(error.kind(), *c.error) << c.name << ": " << error.what();
        }
    }
}

// The final s and the zero survive here, although supportedParts leaves the s out of its pieces.
// Different patterns for the two games would reveal a swap.
TEST(SupportedVersionsParse, KeepsEachGamesPatternAsSent) {
    const SupportedVersions versions =
        SupportedVersions::parse(QByteArray::fromStdString(answer("\"1.50.2.0s\"", "\"1.49\"")));
    EXPECT_EQ(versions.version(GameKind::ets2), QStringLiteral("1.50.2.0s"));
    EXPECT_EQ(versions.version(GameKind::ats), QStringLiteral("1.49"));
}

} // namespace
} // namespace hn
