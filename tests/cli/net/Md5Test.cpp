/*
 * Checks the MD5 code at three levels: the incremental hasher, the comparison of a file with an
 * expected digest, and the test for whether a text has the form of a digest. The hasher's result
 * serves as the expected value for the file check, so the known digests in the first test support
 * the second.
 */
#include "net/Md5.h"

#include "kit/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <system_error>
#include <utility>
#include <vector>

namespace hn::cli {
namespace {

TEST(Md5Test, KnownDigestsWhetherFedAtOnceOrInPieces) {
    Md5 whole;
    whole.update("abc");
    EXPECT_EQ(whole.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(whole.hexDigest(), "d41d8cd98f00b204e9800998ecf8427e"); // starts over
    Md5 pieces;
    pieces.update("a");
    // An empty piece must leave the state unchanged, so "a", "" and "bc" hash like "abc".
    pieces.update("");
    pieces.update("bc");
    EXPECT_EQ(pieces.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Test, CheckHashComparesExactlyAndReportsReadFailures) {
    testkit::TemporaryDirectory folder;
    // Larger than one read, so the chunk loop is crossed.
    const auto path = folder.writeFile("f", std::string(300000, 'x') + "abc");
    Md5 md5;
    md5.update(std::string(300000, 'x') + "abc");
    const std::string digest = md5.hexDigest();
    EXPECT_TRUE(check_hash(path, digest));
    // The same digest in capitals does not match, although isMd5Text accepts capitals as well
    // formed.
    std::string upper = digest;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_FALSE(check_hash(path, upper));
    // An unreadable file throws, which keeps it apart from a mismatch, reported as false.
    EXPECT_THROW(check_hash(folder.path() / "missing", digest), std::system_error);
}

// A digest text is exactly 32 hexadecimal digits: one digit fewer or more is refused.
TEST(Md5Test, Md5TextIsExactly32HexDigits) {
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    const std::vector<std::pair<std::string, bool>> cases = {
        {digest.substr(0, 31), false},
        {digest, true},
        {"900150983CD24FB0D6963F7D28E17F72", true},
        {digest + "0", false},
        {"900150983cd24fb0d6963f7d28e17f7g", false},
        {"", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(isMd5Text(text), valid) << '"' << text << "\" (" << text.size() << ")";
    }
}

} // namespace
} // namespace hn::cli
