#include "archive/SafeArchive.h"

#include "cli/CliTestSupport.h"
#include "cli/TestArchive.h"
#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;
using test::Member;
using test::Packing;

std::vector<std::string> treeOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(IsWithinDirectory, ComparesWholeNormalisedComponents) {
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/x/steamcmd/a", "/x/steamcmd", true},
        {"/x/steamcmd", "/x/steamcmd", true},
        {"/x/steamcmd/", "/x/steamcmd", true},
        {"/x/steamcmd/./a/b", "/x/steamcmd/", true},
        {"/x/steamcmd-evil", "/x/steamcmd", false},
        {"/x/steamcmd-evil/a", "/x/steamcmd", false},
        {"/x/steamcmd/../y", "/x/steamcmd", false},
        {"/x/steamcmd/a/../../steamcmd/b", "/x/steamcmd", true},
        {"/x", "/x/steamcmd", false},
        {"/", "/x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_within_directory(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    }
}

class SafeArchiveTest : public ::testing::Test {
protected:
    fs::path folder() const { return root.path() / "steamcmd"; }
    void SetUp() override { fs::create_directories(folder()); }

    testkit::TemporaryDirectory root{"hn-archive"};
};

TEST_F(SafeArchiveTest, UnsafeMembersStopTheUnpackingBeforeAnythingIsWritten) {
    const Member good{"steamcmd.sh", "#!/bin/sh\n", "", 0755};
    const struct {
        const char* what;
        std::vector<Member> members;
        const char* message;
        bool zipCarriesIt = true; // zip has no hard links, devices or fifos
    } cases[] = {
        {"absolute", {good, {"/tmp/hn-evil", "x"}}, "Attempted path traversal in tar archive: /tmp"},
        {"dot-dot leaving", {good, {"linux32/../../evil", "x"}}, "Attempted path traversal"},
        {"dot-dot inside", {good, {"linux32/../evil", "x"}}, "Attempted path traversal"},
        {"sibling folder", {good, {"../steamcmd-evil/x", "x"}}, "Attempted path traversal"},
        {"absolute link", {good, {"l", "", "/etc"}}, "Attempted path traversal in tar archive: link l"},
        {"link leaving", {good, {"a/l", "", "../../etc"}}, "Attempted path traversal in tar archive: link"},
        {"link climbing out of a link",
         {good, {"a/up", "", ".."}, {"x", "", "a/up/.."}},
         "Attempted path traversal in tar archive: link x"},
        {"link climbing out of a later link",
         {good, {"x", "", "a/up/.."}, {"a/up", "", ".."}},
         "Attempted path traversal in tar archive: link x"},
        {"hard link leaving", {good, {"h", "", "", 0644, "../outside"}}, "Attempted path traversal", false},
        {"character device", {good, {"dev", "", "", 0644, "", AE_IFCHR}}, "Refusing member dev", false},
        {"fifo", {good, {"fifo", "", "", 0644, "", AE_IFIFO}}, "Refusing member fifo", false},
    };
    for (const auto& c : cases) {
        for (const Packing packing : {Packing::tarGz, Packing::zip}) {
            if (packing == Packing::zip && !c.zipCarriesIt) {
                continue;
            }
            const std::string bytes = test::packArchive(c.members, packing);
            try {
                check_and_unpack_tar(bytes, folder().string());
                ADD_FAILURE() << c.what << ": unpacked";
            } catch (const ArchiveError& error) {
                EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                    << c.what << ": " << error.what();
            }
            EXPECT_TRUE(fs::is_empty(folder())) << c.what;
        }
    }
    EXPECT_FALSE(fs::exists(root.path() / "steamcmd-evil"));
}

TEST_F(SafeArchiveTest, UnpacksFilesFoldersAndLinksWithoutSetIdBits) {
    const std::vector<Member> members = {
        {"./", "", "", 0700, "", AE_IFDIR}, // as "tar -C folder ." writes it
        {"linux32", "", "", 0755, "", AE_IFDIR},
        {"linux32/steamcmd", "ELF", "", 04755},
        {"steamcmd.sh", "#!/bin/sh\n", "", 02755},
        {"linux32/crashhandler.so", "so", "", 01644},
        {"linux32/libstdc++.so.6", "", "libstdc++.so.6.0.30"},
        {"linux32/libstdc++.so.6.0.30", "lib"},
        {"same.sh", "", "", 0644, "steamcmd.sh"},
    };
    for (const Packing packing : {Packing::tarGz, Packing::tarXz, Packing::tar}) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        check_and_unpack_tar(test::packArchive(members, packing), folder().string());
        EXPECT_EQ(treeOf(folder()),
                  (std::vector<std::string>{"linux32", "linux32/crashhandler.so",
                                            "linux32/libstdc++.so.6", "linux32/libstdc++.so.6.0.30",
                                            "linux32/steamcmd", "same.sh", "steamcmd.sh"}));
        EXPECT_EQ(test::readFile(folder() / "linux32/libstdc++.so.6"), "lib");
        EXPECT_EQ(test::readFile(folder() / "same.sh"), "#!/bin/sh\n");
        for (const char* name : {"linux32/steamcmd", "steamcmd.sh", "linux32/crashhandler.so"}) {
            struct stat info {};
            ASSERT_EQ(::stat((folder() / name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07000, 0u) << name;
        }
        EXPECT_EQ(::access((folder() / "steamcmd.sh").c_str(), X_OK), 0);
        EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::group_exec, fs::perms::group_exec)
            << "the folder keeps its own mode";
    }
}

TEST_F(SafeArchiveTest, NothingIsWrittenThroughALinkAlreadyOnDisk) {
    const fs::path outside = root.path() / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, folder() / "linux32");
    EXPECT_THROW(check_and_unpack_tar(test::packArchive({{"linux32/steamcmd", "ELF"}}, Packing::tarGz),
                                      folder().string()),
                 ArchiveError);
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(SafeArchiveTest, ZipWritesOnlyTheSelectedMember) {
    const SafeArchive archive(
        test::packArchive({{"steamcmd.exe", "MZ steamcmd"}, {"readme.txt", "hello"}}, Packing::zip));
    EXPECT_EQ(archive.unpackInto(folder().string(),
                                 [](std::string_view name) { return name == "steamcmd.exe"; }),
              1u);
    EXPECT_EQ(treeOf(folder()), (std::vector<std::string>{"steamcmd.exe"}));
    EXPECT_EQ(test::readFile(folder() / "steamcmd.exe"), "MZ steamcmd");
}

TEST_F(SafeArchiveTest, DamagedOrOversizedArchivesAreErrors) {
    EXPECT_THROW(SafeArchive("this is no archive at all").check(folder().string()), ArchiveError);
    std::string truncated = test::packArchive({{"a", std::string(100000, 'a')}}, Packing::tarGz);
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(check_and_unpack_tar(truncated, folder().string()), ArchiveError);
    const std::string big = test::packArchive({{"a", std::string(100000, 'a')}}, Packing::tarGz);
    try {
        SafeArchive archive(big, 50000);
        ADD_FAILURE() << "inflated beyond the bound";
    } catch (const ArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find("unpacks to more than"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(folder()));
}

} // namespace
} // namespace hn::cli
