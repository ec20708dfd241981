/*
 * Pins down how version texts are read and ordered by ReleaseVersion::parse and its comparison
 * operators. Parsing yields an optional, so the first test asks only whether a value came back,
 * and the other two dereference it to compare. The cases are tables of literals, and the text
 * streamed into an expectation names the row that failed.
 */
#include "selfupdate/ReleaseVersion.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

TEST(ReleaseVersion, ReadsOnlyNumbersJoinedByDots) {
    for (const char* text :
         {"1", "1.2.3", "v1.2.3", "0", "007.10", "1.2.3.4.5", "123456789012345678901234567890.1"}) {
        EXPECT_TRUE(ReleaseVersion::parse(text).has_value()) << text;
    }
    // A dot needs digits on both sides, and just one lowercase v may stand in front; blanks, signs
    // and suffixes fail the whole text.
    for (const char* text : {"", "v", "V1.2", "1.", ".1", "1..2", "1.2-beta1", "1.2.3 ", "+1", "-1",
                             "1,2", "latest", "1.x", "vv1"}) {
        EXPECT_FALSE(ReleaseVersion::parse(text).has_value()) << '"' << text << '"';
    }
}

TEST(ReleaseVersion, ComparesNumberByNumber) {
    struct Case {
        const char* older;
        const char* newer;
    };
    const Case cases[] = {
        {"1.9", "1.10"},
        {"1.2.9", "1.2.10"},
        {"1.99.99", "2"},
        {"1.2", "1.2.1"},
        {"1.2.0", "1.2.0.1"},
        {"9", "10"},
        {"99999999999999999999", "100000000000000000000"}, // beyond any machine integer
        {"1.09", "1.10"},
    };
    for (const Case& c : cases) {
        const auto older = ReleaseVersion::parse(c.older);
        const auto newer = ReleaseVersion::parse(c.newer);
        // Ends the test before an empty optional would be dereferenced below.
        ASSERT_TRUE(older && newer) << c.older << " " << c.newer;
        EXPECT_LT(*older, *newer) << c.older << " < " << c.newer;
        EXPECT_GT(*newer, *older) << c.newer << " > " << c.older;
        EXPECT_NE(*older, *newer) << c.older << " " << c.newer;
    }
}

TEST(ReleaseVersion, LeadingAndTrailingZerosAndTheVDoNotMakeANewVersion) {
    const std::pair<const char*, const char*> same[] = {
        {"1.2", "1.2.0"},    {"1.2.0.0", "1.2"}, {"01.002", "1.2"},
        {"v1.2.3", "1.2.3"}, {"0", "0.0"},       {"1.0.2", "1.00.2"},
    };
    for (const auto& [a, b] : same) {
        EXPECT_EQ(ReleaseVersion::parse(a), ReleaseVersion::parse(b)) << a << " " << b;
        EXPECT_EQ(*ReleaseVersion::parse(a) <=> *ReleaseVersion::parse(b),
                  std::strong_ordering::equal)
            << a << " " << b;
    }
}

} // namespace
} // namespace hn::cli
