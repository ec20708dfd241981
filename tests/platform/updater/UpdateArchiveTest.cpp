/*
 * Writes small archives, lets UpdateArchive unpack them into a temporary folder and checks the
 * content, modes and links that land on disk, or the exception that refuses them. Most tests
 * describe their members in a list and go through the unpack helper, which lets exceptions pass to
 * the test. The test for names beyond ASCII has Python write the zip, and the one for findBundle
 * makes plain folders instead of an archive. The locale and the umask belong to the whole process,
 * so the tests that change them put them back before checking results.
 */
#include "platform/update/UpdateArchive.h"

#include "kit/TemporaryDirectory.h"
#include "platform/update/ArchiveMemberCheck.h"
#include "support/UpdateFixture.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn {
namespace {

using namespace hn::test;
using cli::test::Member;
using cli::test::Packing;

// Keeps the temporary folder together with the path inside it, so a test must hold on to it for as
// long as it reads the unpacked files. home comes first because folder's initializer reads it.
struct Unpacked {
    testkit::TemporaryDirectory home;
    fs::path folder = home.path() / "unpacked";
};

// Unpacks `members` packed as `packing`; returns the folder, or throws what the unpack threw.
std::unique_ptr<Unpacked> unpack(const std::vector<Member>& members, Packing packing,
                                 UpdateArchive::Limits limits = {}) {
    auto unpacked = std::make_unique<Unpacked>();
    fs::create_directories(unpacked->folder);
    // Lies beside the unpack folder, so only unpacked members are found inside. The name tells
    // nothing about the format, which has to be recognised from the content.
    const fs::path archive = unpacked->home.path() / "update.archive";
    writeFile(archive, cli::test::packArchive(members, packing));
    UpdateArchive::unpack(QString::fromStdString(archive.string()),
                          QString::fromStdString(unpacked->folder.string()), limits);
    return unpacked;
}

// The fields are path, content, link target, mode, hard link target and type. The symbolic link's
// target is relative to its own folder, while the hard link names an earlier member by its full
// path in the archive. A.app/Contents is not listed, so unpacking has to make it.
const std::vector<Member> bundleMembers = {
    {"A.app/", {}, {}, 0755, {}, AE_IFDIR},
    {"A.app/Contents/Info.plist", "plist"},
    {"A.app/Contents/MacOS/A", "#!/bin/sh\n", {}, 0755},
    {"A.app/Contents/Current", {}, "MacOS", 0777},
    {"A.app/Contents/Again", {}, {}, 0644, "A.app/Contents/Info.plist"},
};

TEST(UpdateArchive, UnpacksEveryFormatOfAReleaseWithModesAndLinks) {
    for (Packing packing : {Packing::tarGz, Packing::tarXz, Packing::tar, Packing::zip}) {
        SCOPED_TRACE(static_cast<int>(packing));
        const auto unpacked = unpack(bundleMembers, packing);
        const fs::path bundle = unpacked->folder / "A.app";
        EXPECT_EQ(readFile(bundle / "Contents/Info.plist"), "plist");
        EXPECT_EQ(fs::status(bundle / "Contents/MacOS/A").permissions() & fs::perms::owner_exec,
                  fs::perms::owner_exec);
        // read_symlink gives the stored target without following it, so this shows the link was
        // kept as written and not replaced by a copy.
        EXPECT_EQ(fs::read_symlink(bundle / "Contents/Current"), "MacOS");
        if (packing != Packing::zip) { // zip has no hard links
            EXPECT_EQ(readFile(bundle / "Contents/Again"), "plist");
        }
        EXPECT_EQ(UpdateArchive::findBundle(QString::fromStdString(unpacked->folder.string())),
                  QString::fromStdString(bundle.string()));
    }
}

// The unpacked bundle becomes the launcher itself, so no mode from the archive may let another
// user change it: programs and folders come out at most 0755, other files at most 0644, and a
// narrower mode stays as narrow.
TEST(UpdateArchive, ModesAreNeverWiderThanTheOwnersAlone) {
    // Makes a failure print modes as they are written here: 755 and not 493.
    const auto octal = [](mode_t mode) { return QString::number(mode, 8).toStdString(); };
    struct Case {
        const char* path;
        mode_t archived;
        unsigned type;
        mode_t unpacked;
    };
    // Programs and folders keep the bits of 0755, other files those of 0644: 0770 becomes 0750 and
    // 0666 becomes 0644. The file with 0654 has no execute bit for its owner; treated as a plain
    // file it would come out as 0644.
    const Case cases[] = {
        {"A.app/", 0777, AE_IFDIR, 0755},
        {"A.app/Contents/", 0775, AE_IFDIR, 0755},
        {"A.app/Contents/Private/", 0700, AE_IFDIR, 0700},
        {"A.app/Contents/MacOS/A", 0777, AE_IFREG, 0755},
        {"A.app/Contents/MacOS/group-tool", 0770, AE_IFREG, 0750},
        {"A.app/Contents/MacOS/own-tool", 0700, AE_IFREG, 0700},
        // Any execute bit makes a program, the owner's or not.
        {"A.app/Contents/MacOS/group-run", 0654, AE_IFREG, 0654},
        {"A.app/Contents/MacOS/other-run", 0745, AE_IFREG, 0745},
        {"A.app/Contents/Info.plist", 0666, AE_IFREG, 0644},
        {"A.app/Contents/secret", 0600, AE_IFREG, 0600},
    };
    std::vector<Member> members;
    for (const Case& c : cases)
        members.push_back({c.path, c.type == AE_IFREG ? "x" : "", {}, c.archived, {}, c.type});
    for (Packing packing : {Packing::tar, Packing::zip}) {
        SCOPED_TRACE(static_cast<int>(packing));
        const auto unpacked = unpack(members, packing);
        for (const Case& c : cases) {
            struct stat info {};
            // lstat looks at the entry itself and would not follow a link.
            ASSERT_EQ(::lstat((unpacked->folder / c.path).c_str(), &info), 0) << c.path;
            // The mask drops the file type but keeps the set-ID and sticky bits, so one of those
            // left on would fail the comparison too.
            EXPECT_EQ(octal(info.st_mode & 07777), octal(c.unpacked)) << c.path;
        }
    }
}

// Python's zipfile flags a name beyond ASCII as UTF-8, as bsdtar, 7-Zip and git do; under a
// locale that is not UTF-8 the launcher still reads it as written.
TEST(UpdateArchive, NamesBeyondAsciiAreReadAsTheArchiverWroteThemWhateverTheLocale) {
    testkit::TemporaryDirectory home;
    const fs::path folder = home.path() / "unpacked";
    fs::create_directories(folder);
    // The shell takes the Python code in double quotes, so the strings inside it use single ones.
    const std::string command =
        "cd '" + home.path().string() +
        "' && python3 -c \"import zipfile; z = zipfile.ZipFile('u.zip', 'w'); "
        "z.writestr('A.app/Contents/MacOS/A', '#!/bin/sh'); "
        "z.writestr('A.app/Contents/Resources/Olvass el ő.txt', 'szia'); z.close()\"";
    // Also fails when python3 is not installed, before any unpacking is tried.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string given = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // An exception is caught and reported here so that the locale is restored on this path as
    // well.
    try {
        UpdateArchive::unpack(QString::fromStdString((home.path() / "u.zip").string()),
                              QString::fromStdString(folder.string()));
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    std::setlocale(LC_ALL, given.c_str());
    EXPECT_EQ(readFile(folder / "A.app/Contents/Resources/Olvass el ő.txt"), "szia");
    EXPECT_EQ(readFile(folder / "A.app/Contents/MacOS/A"), "#!/bin/sh");
}

TEST(UpdateArchive, RefusesSpecialFilesSetIdBitsAndArchivesPastItsBounds) {
    struct Case {
        const char* name;
        std::vector<Member> members;
        UpdateArchive::Limits limits;
    };
    // The set-ID program is refused outright, not unpacked with the bit removed. The bounds are
    // crossed by 5000 bytes against 4096 and by five members against three. In the last case the
    // hard link's target is itself a symbolic link.
    const Case cases[] = {
        {"a device", {{"A.app/tty", {}, {}, 0644, {}, AE_IFCHR}}, {}},
        {"a pipe", {{"A.app/pipe", {}, {}, 0644, {}, AE_IFIFO}}, {}},
        {"a set-user-ID program", {{"A.app/tool", "x", {}, 04755}}, {}},
        {"more bytes than allowed",
         {{"A.app/big", std::string(5000, 'b')}},
         {.maximumUnpackedBytes = 4096}},
        {"more members than allowed", bundleMembers, {.maximumMembers = 3}},
        {"a hard link to a link",
         {{"A.app/Contents/Current", {}, "MacOS"},
          {"A.app/Current", {}, {}, 0644, "A.app/Contents/Current"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(unpack(c.members, Packing::tar, c.limits), std::runtime_error);
    }
}

// Folders the archive does not list are made on the way to its files; they are at most 0755 as
// well, whatever the umask, so the bundle's folders never let another user in.
TEST(UpdateArchive, FoldersMadeOnTheWayAreNeverWiderThan0755) {
    // With no umask in force, a folder made with 0777 would stay 0777, so the result shows what
    // the unpacking itself asks for. The call returns the old mask, which is put back below.
    const mode_t given = ::umask(0);
    const auto unpacked =
        unpack({{"A.app/Contents/MacOS/A", "#!/bin/sh\n", {}, 0755}}, Packing::tar);
    ::umask(given);
    // None of these three is a member of the archive, which lists only the program inside them.
    for (const char* name : {"A.app", "A.app/Contents", "A.app/Contents/MacOS"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((unpacked->folder / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 07777, 0755u) << name;
    }
}

TEST(UpdateArchive, TheMemberBoundAllowsExactlyItsCount) {
    // Counted from the list, so it stays right when members are added. With the five of today a
    // bound of 5 passes and a bound of 4 throws.
    const auto members = static_cast<qint64>(bundleMembers.size());
    EXPECT_NO_THROW(unpack(bundleMembers, Packing::tar, {.maximumMembers = members}));
    try {
        unpack(bundleMembers, Packing::tar, {.maximumMembers = members - 1});
        // Reached only when nothing was thrown. An exception of another type is not caught here
        // and fails the test by itself.
        ADD_FAILURE() << "unpacked";
    } catch (const UpdateArchive::Error& error) {
        EXPECT_EQ(std::string(error.what()), "The update archive holds more than " +
                                                 std::to_string(members - 1) + " members.");
    }
}

TEST(UpdateArchive, FindsExactlyOneBundleAtTheTop) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        bool found;
    };
    // Only entries directly in the folder count, and "__MACOSX" does no harm because it is no
    // .app. The folders are empty, so finding a bundle goes by its name and not its content.
    const Case cases[] = {
        {"one bundle beside other things", {"A.app", "__MACOSX"}, true},
        {"no bundle", {"A"}, false},
        {"a bundle only deeper down", {"A/B.app"}, false},
        {"two bundles", {"A.app", "B.app"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so bundles from an earlier one are not counted.
        testkit::TemporaryDirectory home;
        for (const std::string& folder : c.folders)
            fs::create_directories(home.path() / folder);
        const QString folder = QString::fromStdString(home.path().string());
        if (c.found) {
            EXPECT_NO_THROW(UpdateArchive::findBundle(folder));
        } else {
            EXPECT_THROW(UpdateArchive::findBundle(folder), UpdateArchive::Error);
        }
    }
}

} // namespace
} // namespace hn
