/*
 * Runs PrivateFolder::make on real paths in a temporary directory and reads the resulting modes
 * back with folderMode. Folders it has to create get mode 0700, one that was there keeps its own,
 * and a file in the way ends in a runtime_error.
 */
#include "platform/core/PrivateFolder.h"

#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

namespace hn {
namespace {

// Gives 0 for a missing path, a file or a symbolic link, since lstat does not follow links; 0
// matches none of the expected modes.
mode_t folderMode(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? info.st_mode & 07777 : 0;
}

TEST(PrivateFolder, MakesEachMissingFolderPrivateAndLeavesAnExistingOneAsItIs) {
    testkit::TemporaryDirectory home{"hn-private-folder"};
    const std::filesystem::path shared = home.path() / "shared";
    std::filesystem::create_directory(shared);
    // Set explicitly because create_directory is subject to the umask: under 077 the folder would
    // already be 0700, and a wrongly changed mode would go unnoticed.
    std::filesystem::permissions(shared, std::filesystem::perms(0755));
    PrivateFolder::make(QString::fromStdString((shared / "a/b").string()));
    EXPECT_EQ(folderMode(shared), 0755u);
    EXPECT_EQ(folderMode(shared / "a"), 0700u);
    EXPECT_EQ(folderMode(shared / "a/b"), 0700u);
    EXPECT_NO_THROW(PrivateFolder::make(QString::fromStdString((shared / "a/b").string())));
}

// A file where the folder should be is no folder to put backups in.
TEST(PrivateFolder, AFileInTheWayIsAnError) {
    testkit::TemporaryDirectory home{"hn-private-folder"};
    const std::filesystem::path file = home.path() / "file";
    std::ofstream(file) << "not a folder";
    // The file is tried both as the last part of the path and as a parent of it.
    for (const std::filesystem::path& path : {file, file / "below"}) {
        SCOPED_TRACE(path.string());
        try {
            PrivateFolder::make(QString::fromStdString(path.string()));
            ADD_FAILURE() << "made";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("cannot be created"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

} // namespace
} // namespace hn
