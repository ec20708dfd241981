/*
 * Runs a DownloadPipeline without any network and checks what it leaves on disk, on standard
 * output and in its result. Each file is announced with its destination and digest, then its body
 * goes through open, append and close. One drain() after the last file gives the number stored and
 * whether a digest failed, or throws FatalError when a write failed. Standard output is captured
 * around each run, since the order and content of the printed lines are checked too.
 */
#include "net/DownloadPipeline.h"

#include "cli/CliTestContext.h"
#include "cli/net/FileSizeLimit.h"
#include "core/FatalError.h"
#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace hn::cli {
namespace {

using test::md5Of;
using test::readFile;

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 7 term stretches the repeat from 256 bytes to 1792, which does not divide 65536,
        // so neighbouring 64 KiB blocks differ and a swap shows. With i * 131 alone they would be
        // identical.
        bytes[i] = static_cast<char>(i * 131 + i / 7);
    }
    return bytes;
}

FileToStore fileAt(const std::filesystem::path& path, const std::string& md5) {
    const std::string name = path.filename().string();
    return {"https://127.0.0.1/" + name, path.string(), "Get: " + name, name, md5};
}

// Hands one whole body over in odd pieces, as libcurl would.
void feed(DownloadPipeline& pipeline, const std::string& body) {
    pipeline.open(body.size(), std::nullopt);
    // 16411 does not divide 64 KiB: the fourth piece covers bytes 49233 to 65643 and so straddles
    // offset 65536.
    for (std::size_t at = 0; at < body.size(); at += 16411) {
        pipeline.append(std::string_view(body).substr(at, 16411));
    }
    pipeline.close();
}

// Sizes around the buffer edges and beyond the whole pool, handed over back to back without
// waiting in between, so a lost, repeated or reordered buffer, or one that went to the wrong
// file, shows in a file or makes its digest disagree.
TEST(DownloadPipelineTest, BackToBackFilesAreStoredAndVerifiedInOrder) {
    testkit::TemporaryDirectory folder;
    const std::vector<std::size_t> sizes = {0,      1,      65535,  65536,     65537,
                                            262143, 262144, 262145, 9'000'001, 3};
    ::testing::internal::CaptureStdout();
    DownloadPipeline::Outcome outcome;
    {
        DownloadPipeline pipeline;
        for (const std::size_t size : sizes) {
            // A smaller pattern is a prefix of a larger one, so the size is appended to give each
            // file its own ending.
            const std::string body = patterned(size) + std::to_string(size);
            // Nothing here creates "sub", so storing the files depends on the pipeline making the
            // folder.
            pipeline.announce(fileAt(folder.path() / "sub" / std::to_string(size), md5Of(body)));
            feed(pipeline, body);
        }
        outcome = pipeline.drain();
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(outcome.stored, sizes.size());
    EXPECT_FALSE(outcome.failed);
    for (const std::size_t size : sizes) {
        EXPECT_EQ(readFile(folder.path() / "sub" / std::to_string(size)),
                  patterned(size) + std::to_string(size))
            << size;
    }
    std::size_t at = 0;
    for (const std::size_t size : sizes) {
        const std::string name = std::to_string(size);
        // The search resumes at the previous match, which enforces the order. Name and padding
        // fill 67 columns and the result 12, so "65535" is followed by 62 spaces.
        at = output.find("\r" + name + std::string(67 - name.size(), ' ') + "[    OK    ]\n", at);
        ASSERT_NE(at, std::string::npos) << "the result of " << size << " is missing or early";
    }
}

// What follows a failed file is neither stored nor shown, and the old copy of it stays.
TEST(DownloadPipelineTest, NothingAfterAFailedFileIsTouched) {
    struct Case {
        const char* name;
        bool writeFails; // else the digest is wrong
    };
    for (const Case& c : {Case{"wrong digest", false}, Case{"write fails part way", true}}) {
        testkit::TemporaryDirectory folder;
        const auto later = folder.path() / "later.scs";
        folder.writeFile("later.scs", "old copy");
        // 1 MiB lets the five bytes of first.scs through but stops the 5,000,000-byte body part
        // way.
        const test::FileSizeLimit limit(c.writeFails ? 1u << 20 : RLIM_INFINITY);
        const std::string body = patterned(5'000'000);
        ::testing::internal::CaptureStdout();
        DownloadPipeline pipeline;
        pipeline.announce(fileAt(folder.path() / "first.scs", md5Of("first")));
        feed(pipeline, "first");
        // The digest is right in the write case, so only the write can fail there.
        pipeline.announce(fileAt(folder.path() / "failing.scs",
                                 c.writeFails ? md5Of(body) : md5Of("something else")));
        feed(pipeline, body);
        // This sits outside the try block: feeding on after a failure must not throw, as the error
        // is expected from drain().
        pipeline.announce(fileAt(later, md5Of("new")));
        feed(pipeline, "new");
        if (c.writeFails) {
            try {
                pipeline.drain();
                ADD_FAILURE() << c.name << ": reported as success";
            } catch (const FatalError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "Failed to write " + (folder.path() / "failing.scs").string() +
                              ": File too large");
            }
        } else {
            const auto outcome = pipeline.drain();
            EXPECT_EQ(outcome.stored, 1u);
            EXPECT_TRUE(outcome.failed);
        }
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(pipeline.failed()) << c.name;
        EXPECT_EQ(readFile(later), "old copy") << c.name;
        EXPECT_EQ(output.find("later.scs"), std::string::npos) << c.name;
        EXPECT_NE(output.find("first.scs"), std::string::npos) << c.name;
        // A wrong digest must show both the name and the verdict. After a failed write the name
        // may appear in a progress line, but not together with a mismatch.
        EXPECT_EQ(output.find("failing.scs") != std::string::npos &&
                      output.find("MD5 MISMATCH\n") != std::string::npos,
                  !c.writeFails)
            << c.name;
    }
}

} // namespace
} // namespace hn::cli
