/*
 * Checks how a launch names, writes and reads back its two files. One token names both the script
 * and the status file in the Launches folder below the data folder. Writing the script also
 * creates missing folders, and reading the status gives a number only once the file holds a valid
 * one, which lets a caller ask again and again while the script runs.
 */
#include "engine/launch/LaunchFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn {
namespace {

const QUuid kFilesToken("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}");

TEST(LaunchFiles, NamesBothFilesAfterTheUpperCaseToken) {
    LaunchFiles files("/data/Haulnet Mac Launcher", kFilesToken);
    EXPECT_EQ(files.scriptPath(), "/data/Haulnet Mac Launcher/Launches/"
                                  "launch-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.command");
    EXPECT_EQ(files.statusPath(), "/data/Haulnet Mac Launcher/Launches/"
                                  "launch-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.status");
}

TEST(LaunchFiles, WritesTheScriptIntoNewFoldersAsAPrivateExecutable) {
    QTemporaryDir root;
    LaunchFiles files(root.path() + "/deep/data", kFilesToken);
    // The second write must replace the first completely; the comparison below would show any rest
    // of it.
    files.writeScript("old");
    files.writeScript("#!/bin/zsh\necho 'ő'");
    QFile script(files.scriptPath());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // The letter ő is the two bytes C5 91 in UTF-8, which is the encoding the script must have on
    // disk.
    EXPECT_EQ(script.readAll(), QByteArray("#!/bin/zsh\necho '\xc5\x91'"));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(files.scriptPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(LaunchFiles, AFolderThatCannotBeMadeIsAnErrorThatSaysWhere) {
    QTemporaryDir root;
    QFile blocker(root.path() + "/data");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    LaunchFiles files(root.path() + "/data", kFilesToken);
    try {
        files.writeScript("x");
        FAIL() << "no error";
    } catch (const LaunchFileError& e) {
        // The message has to name the folder that could not be made, not just the cause.
        EXPECT_TRUE(e.description().contains(root.path() + "/data/Launches"))
            << e.description().toStdString();
    }
}

TEST(LaunchFiles, StatusIsA32BitDecimalOrNothingYet) {
    struct Case {
        QByteArray content;
        std::optional<int> status;
    };
    // Blanks around the number are dropped, but one inside it makes it invalid. 2147483647 is the
    // largest int; 2147483648 is one more and gives nothing instead of wrapping round. The
    // smallest int is written as a subtraction because 2147483648 alone does not fit an int.
    const Case cases[] = {
        {"0\n", 0},
        {"1\n", 1},
        {"  130 \t\n", 130},
        {"-2", -2},
        {"+5", 5},
        {"2147483647\n", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"letters", std::nullopt},
        {"+", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"0x1", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic three is not a decimal digit here
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchFiles::parseStatus(c.content), c.status) << c.content.constData();
}

TEST(LaunchFiles, ReadsTheStatusFileOnlyOnceItHoldsAStatus) {
    QTemporaryDir root;
    LaunchFiles files(root.path(), kFilesToken);
    EXPECT_EQ(files.readStatus(), std::nullopt); // not there yet
    files.writeScript("x");
    QFile status(files.statusPath());
    // Opening creates the file before it has a status, the same state a shell redirection passes
    // through before its command writes.
    ASSERT_TRUE(status.open(QIODevice::WriteOnly));
    status.write("");
    status.flush();
    EXPECT_EQ(files.readStatus(), std::nullopt);
    status.write("3\n");
    // Without the flush the bytes could still sit in QFile's buffer, out of sight of readStatus.
    status.flush();
    EXPECT_EQ(files.readStatus(), 3);
}

} // namespace
} // namespace hn
