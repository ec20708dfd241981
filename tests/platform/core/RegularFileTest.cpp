#include "platform/core/RegularFile.h"

#include "kit/TemporaryDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn {
namespace {

// Only a regular file is opened; everything else someone could have put at the path is
// refused by name, before a byte is read, and a FIFO without a writer does not hold it up.
TEST(RegularFile, OpensOnlyARegularFile) {
    testkit::TemporaryDirectory home{"hn-regular-file"};
    const std::filesystem::path folder = home.path();
    std::ofstream(folder / "log.txt") << "abc";
    std::filesystem::create_symlink("log.txt", folder / "link");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    struct Case {
        const char* name;
        std::string path;
        const char* error; // empty: opened
    };
    const Case cases[] = {
        {"a regular file", (folder / "log.txt").string(), ""},
        {"a device", "/dev/null", "it is not a regular file"},
        {"a FIFO", (folder / "fifo").string(), "it is not a regular file"},
        {"a folder", (folder / "folder").string(), "it is not a regular file"},
        {"a link to a regular file", (folder / "link").string(), "it is a symbolic link"},
        {"nothing", (folder / "missing").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFile file(QString::fromStdString(c.path));
        EXPECT_EQ(file.error().toStdString(), c.error);
        EXPECT_EQ(file.isOpen(), std::string(c.error).empty());
        const std::optional<QByteArray> bytes = file.read(0, 16);
        if (file.isOpen()) {
            EXPECT_EQ(file.size(), 3);
            EXPECT_EQ(file.modified(), QFileInfo(QString::fromStdString(c.path)).lastModified());
            EXPECT_EQ(bytes, QByteArray("abc"));
        } else {
            EXPECT_EQ(bytes, std::nullopt);
        }
    }
}

} // namespace
} // namespace hn
