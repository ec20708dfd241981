#include "core/SmallFile.h"

#include "kit/TemporaryDirectory.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>

namespace hn::cli {
namespace {

// Sizes around the bound and around the block the file is read in.
TEST(SmallFileTest, ReadsAllUpToTheBoundAndOneByteMoreBeyondIt) {
    const testkit::TemporaryDirectory folder{"hn-small-file"};
    constexpr std::size_t bound = 40000;
    struct Case {
        std::size_t size;
        std::size_t read;
    };
    for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{16384, 16384}, Case{bound, bound},
                          Case{bound + 1, bound + 1}, Case{3 * bound, bound + 1}}) {
        std::string body(c.size, '\0');
        for (std::size_t i = 0; i < body.size(); ++i) {
            body[i] = static_cast<char>('a' + i % 26);
        }
        const auto path = folder.writeFile("f" + std::to_string(c.size), body);
        EXPECT_EQ(readSmallFile(path.string(), bound), body.substr(0, c.read)) << c.size;
    }
}

// Line ends mean nothing to the whole-file read: every line across several blocks is read.
TEST(SmallFileTest, TheWholeFileIsReadPastItsLineEnds) {
    const testkit::TemporaryDirectory folder{"hn-small-file"};
    std::string body;
    while (body.size() < 50000) {
        body += "\t\"path\"\t\t\"/games/steam\"\n";
    }
    EXPECT_EQ(readSmallFile(folder.writeFile("f", body).string(), 100000), body);
}

// The first line stops at its "\n" wherever it falls against the block read, and a line longer
// than the bound comes back one byte over it.
TEST(SmallFileTest, TheFirstLineIsReadUnderTheSameBound) {
    const testkit::TemporaryDirectory folder{"hn-small-file"};
    constexpr std::size_t bound = 40000;
    const std::string longLine(20000, 'v');
    struct Case {
        std::string body;
        std::string line;
    };
    for (const Case& c : {Case{"", ""}, Case{"7.0-3", "7.0-3"}, Case{"7.0-3\nrest\n", "7.0-3"},
                          Case{"\nsecond", ""}, Case{"8.0-1\r\n", "8.0-1\r"},
                          Case{longLine + "\n" + longLine, longLine},
                          Case{std::string(bound, 'w') + "\nx", std::string(bound, 'w')},
                          Case{std::string(bound + 1, 'w') + "\n", std::string(bound + 1, 'w')},
                          Case{std::string(3 * bound, 'w'), std::string(bound + 1, 'w')}}) {
        const auto path = folder.writeFile("f", c.body);
        EXPECT_EQ(readSmallFileFirstLine(path.string(), bound), c.line) << c.body.substr(0, 20);
    }
}

TEST(SmallFileTest, AFileThatCannotBeOpenedCarriesTheSystemsErrorNumber) {
    try {
        readSmallFile("/nonexistent/haulnet-cli/file", 100);
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
}

// A FIFO in a bottle (a loginusers.vdf, say) is refused at once: opening one to read would
// wait for a writer that never comes. A folder is refused as one.
TEST(SmallFileTest, OnlyARegularFileIsReadAndNothingWaits) {
    const testkit::TemporaryDirectory folder{"hn-small-file"};
    const auto fifo = folder.path() / "loginusers.vdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto sub = folder.path() / "folder";
    std::filesystem::create_directory(sub);
    struct Case {
        std::filesystem::path path;
        int error;
    };
    for (const auto read : {&readSmallFile, &readSmallFileFirstLine}) {
        for (const Case& c : {Case{fifo, EINVAL}, Case{sub, EISDIR}, Case{"/dev/null", EINVAL}}) {
            try {
                read(c.path.string(), 100);
                ADD_FAILURE() << "read " << c.path;
            } catch (const std::system_error& error) {
                EXPECT_EQ(error.code().value(), c.error) << c.path;
            }
        }
    }
}

} // namespace
} // namespace hn::cli
