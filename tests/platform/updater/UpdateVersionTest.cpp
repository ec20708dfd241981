#include "platform/update/UpdateVersion.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

TEST(UpdateVersion, OrdersBuildNumbersAsTheCommonAppcastToolsDo) {
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of compare(a, b)
    };
    const Case cases[] = {
        {"1", "1", 0},
        {"2", "10", -1},         // numbers, not text
        {"1.0", "1.0.1", -1},    // a leftover number: the longer is newer
        {"1.0.0", "1.0", 1},     // a leftover period counts as a number
        {"1.0b1", "1.0", -1},    // a leftover text: the shorter is newer
        {"1.0a", "1.0b", -1},    // text against text
        {"1.0b2", "1.0b10", -1}, // numbers inside text parts
        {"1.1", "1.a", 1},       // a number beats text in the same place
        {"1.1", "1..1", 1},      // a number beats a period in the same place
        {"007", "7", 0},         // leading zeros are no value
        {"123456789012345678901234567890", "99999999999999999999", 1}, // beyond 64 bits
        {"1 2", "12", -1},                                             // white space separates
        {"", "1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(UpdateVersion::compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.order);
        EXPECT_EQ(UpdateVersion::compare(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.order);
    }
}

} // namespace
} // namespace hn
