#include "steamcmd/LibraryFoldersBackup.h"

#include "cli/CliTestSupport.h"
#include "kit/TemporaryDirectory.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// Put back once, whether there was a backup or not: a second restore does nothing and says
// nothing, and SteamCMD's watch asks restored() to stop looking for the login.
TEST(LibraryFoldersBackupTest, IsRestoredOnceWithOrWithoutACopy) {
    testkit::TemporaryDirectory folder;
    const std::string library = (folder.path() / "steamapps/libraryfolders.vdf").string();
    const struct {
        const char* what;
        std::optional<std::string> file;
        bool exists;
        bool copied;
    } cases[] = {
        {"no Steam folder", std::nullopt, false, false},
        {"no library file", library, false, false},
        {"a library file", library, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(library);
        if (c.exists) {
            folder.writeFile("steamapps/libraryfolders.vdf", "\"libraryfolders\"\n");
        }
        test::LogCapture log;
        LibraryFoldersBackup backup = LibraryFoldersBackup::make(c.file);
        EXPECT_EQ(backup.exists(), c.copied);
        EXPECT_FALSE(backup.restored());
        backup.restore();
        EXPECT_TRUE(backup.restored());
        const std::size_t logged = log.lines().size();
        backup.restore();
        EXPECT_TRUE(backup.restored());
        EXPECT_EQ(log.lines().size(), logged);
        EXPECT_FALSE(fs::exists(library + ".haulnet-cli.bak"));
    }
}

// A link in the backup's place (to a file of the user) is replaced by the backup, never written
// through; the backup keeps the library file's times.
TEST(LibraryFoldersBackupTest, ALinkInTheBackupsPlaceIsReplacedNotWrittenThrough) {
    testkit::TemporaryDirectory folder;
    const auto library = folder.writeFile("steamapps/libraryfolders.vdf", "\"libraryfolders\"\n");
    const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, library.c_str(), times, 0), 0);
    const auto userFile = folder.writeFile("user/notes.txt", "the user's notes\n");
    fs::permissions(userFile, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path copy = library.string() + ".haulnet-cli.bak";
    fs::create_symlink(userFile, copy);
    test::LogCapture log;
    LibraryFoldersBackup backup = LibraryFoldersBackup::make(library.string());
    EXPECT_TRUE(backup.exists());
    EXPECT_EQ(test::readFile(userFile), "the user's notes\n");
    EXPECT_EQ(fs::status(userFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(test::readFile(copy), "\"libraryfolders\"\n");
    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1600000000);
    backup.restore();
    EXPECT_EQ(test::readFile(library), "\"libraryfolders\"\n");
}

} // namespace
} // namespace hn::cli
