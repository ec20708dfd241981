/*
 * Checks that HashingFileWriter writes the appended bytes to a descriptor and hashes them in the
 * same order, and that a failed write reaches the caller. The test opens and closes the descriptor
 * itself; append takes the data in pieces and finish returns the digest.
 */
#include "mods/HashingFileWriter.h"

#include "kit/TemporaryDirectory.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace hn::cli {
namespace {

std::string md5Of(const std::string& bytes) {
    Md5 md5;
    md5.update(bytes);
    return md5.hexDigest();
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sizes around the buffer edges and beyond the whole pool, fed in odd pieces, so a lost,
// repeated or reordered buffer shows in the file and in the digest.
TEST(HashingFileWriterTest, FileAndDigestMatchTheBytesInOrder) {
    testkit::TemporaryDirectory folder;
    for (const std::size_t size : {0UL, 1UL, 65535UL, 65536UL, 65537UL, 9'000'001UL}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // The pattern repeats every 1792 bytes, and 65536 is not a multiple of that, so two
            // neighbouring 64 KiB stretches differ and a swap would show.
            bytes[i] = static_cast<char>(i * 131 + i / 7);
        }
        const auto path = folder.path() / ("f" + std::to_string(size));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string digest;
        {
            // The inner block destroys the writer before its descriptor is closed.
            HashingFileWriter writer(fd);
            // Four pieces of 16411 bytes make 65644, so the fourth crosses the 65536 edge. substr
            // shortens the last piece, and for size 0 finish is called with nothing appended.
            for (std::size_t at = 0; at < size; at += 16411) {
                writer.append(std::string_view(bytes).substr(at, 16411));
            }
            digest = writer.finish();
        }
        ::close(fd);
        EXPECT_EQ(digest, md5Of(bytes)) << size;
        EXPECT_EQ(contentOf(path), bytes) << size;
    }
}

TEST(HashingFileWriterTest, WriteFailureComesBackWithTheSystemError) {
    // On Linux this device refuses each write with ENOSPC, as a full disk would.
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0) {
        GTEST_SKIP() << "/dev/full is not available";
    }
    HashingFileWriter writer(fd);
    try {
        // Appends 8,000,000 bytes in all. The error may come out of an append or of finish; both
        // lie inside the try block.
        for (int i = 0; i < 200; ++i) {
            writer.append(std::string(40000, 'x'));
        }
        writer.finish();
        ADD_FAILURE() << "a full disk was reported as success";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOSPC);
    }
    EXPECT_THROW(writer.flush(), std::system_error); // the failure stays
    ::close(fd);
}

} // namespace
} // namespace hn::cli
