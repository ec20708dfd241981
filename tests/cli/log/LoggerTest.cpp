#include "log/Logger.h"

#include "kit/TemporaryDirectory.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// The descriptor of this process that has `path` open, if any.
std::optional<int> descriptorOf(const fs::path& path) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == path) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return std::nullopt;
}

// Every child (Wine, the game) would otherwise inherit the log open for writing, and the log
// names the user's folders.
TEST(Logger, TheLogFileIsClosedOnExecAndTheUsersAlone) {
    testkit::TemporaryDirectory folder{"hn-log"};
    for (const bool existing : {false, true}) {
        const fs::path path = folder.path() / (existing ? "old.log" : "new.log");
        if (existing) {
            folder.writeFile("old.log", "old lines\n");
            fs::permissions(path, fs::perms(0644));
        }
        Logger logger;
        logger.create(0, nullptr);
        ASSERT_TRUE(logger.add_file_handler(path.string()));
        logger.error("written");
        const std::optional<int> fd = descriptorOf(path);
        ASSERT_TRUE(fd.has_value()) << path;
        EXPECT_NE(::fcntl(*fd, F_GETFD) & FD_CLOEXEC, 0) << path;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
        logger.reset();
    }
}

} // namespace
} // namespace hn::cli
