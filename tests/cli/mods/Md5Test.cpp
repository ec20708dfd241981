/*
 * Checks the Md5 class against known digests, and check_hash, which compares a file's content with
 * an expected digest.
 */
#include "mods/Md5.h"

#include "kit/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <system_error>

namespace hn::cli {
namespace {

TEST(Md5Test, KnownDigestsWhetherFedAtOnceOrInPieces) {
    Md5 whole;
    whole.update("abc");
    EXPECT_EQ(whole.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    // This is the digest of no input, so reading a digest also resets the object for new data.
    EXPECT_EQ(whole.hexDigest(), "d41d8cd98f00b204e9800998ecf8427e"); // starts over
    Md5 pieces;
    pieces.update("a");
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
    // The comparison is by exact text: the same digest in capitals does not match.
    std::string upper = digest;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_FALSE(check_hash(path, upper));
    // A file that cannot be opened throws instead of counting as a mismatch, so a caller can tell
    // the two apart.
    EXPECT_THROW(check_hash(folder.path() / "missing", digest), std::system_error);
}

} // namespace
} // namespace hn::cli
