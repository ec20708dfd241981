#include "steamcmd/LibraryFoldersBackup.h"

#include "cli/CliTestSupport.h"
#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>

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

} // namespace
} // namespace hn::cli
