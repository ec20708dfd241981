#include "net/DownloadedFileWriter.h"

#include "cli/CliTestSupport.h"
#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// A body longer than its Content-Length is refused as it arrives, and a writer that never
// commits leaves neither its temporary file nor a change at the destination.
TEST(DownloadedFileWriter, RefusesMoreThanTheAnnouncedLength) {
    testkit::TemporaryDirectory folder{"hn-writer"};
    folder.writeFile("mod.scs", "good");
    const std::string path = (folder.path() / "mod.scs").string();
    ::testing::internal::CaptureStdout();
    {
        DownloadedFileWriter writer(path, "[1/1] Get: mod.scs", 4, std::nullopt);
        writer.write("1234");
        try {
            writer.write("5");
            ADD_FAILURE() << "a fifth byte was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "the server sent more than the 4 bytes it announced");
        }
    }
    {
        DownloadedFileWriter writer(path, "[1/1] Get: mod.scs", 4, std::nullopt);
        writer.write("1234");
        writer.finish();
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(test::readFile(path), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace hn::cli
