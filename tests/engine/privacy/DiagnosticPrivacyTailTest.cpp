/*
 * Checks how the end of a log file is read for diagnostics and how two files are ordered by date.
 * Each test writes its files into a temporary folder of its own and passes their paths to the
 * static functions under test. Reading has three outcomes here: text that starts at a whole line,
 * empty text when the window holds none, and a fixed marker when the path is not a readable
 * regular file.
 */
#include "engine/privacy/DiagnosticPrivacy.h"
#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace hn {
namespace {

namespace fs = std::filesystem;

const QString unavailable = QStringLiteral("[unavailable]");

QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Numbered lines of ten bytes each ("line00007\n"), so a window's first whole
// line is easy to name.
std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[16];
        // Four letters, five digits and the line feed make ten bytes as long as count is at most
        // 100000.
        std::snprintf(line, sizeof line, "line%05d\n", i);
        text += line;
    }
    return text;
}

class DiagnosticPrivacyTail : public testing::Test {
protected:
    testkit::TemporaryDirectory folder{"hn-tail"};
};

TEST_F(DiagnosticPrivacyTail, ReadsAtMostTheBoundFromTheFirstWholeLine) {
    const std::string big = numberedLines(20000); // 200000 bytes
    // The window starts at byte 200000 - 131072 = 68928, which is the last digit of line06892. Its
    // first two bytes, "2\n", are dropped, so the expected text starts with line06893. Since the
    // size is written out here, the test also fails if defaultTailBytes changes.
    const std::string window = big.substr(big.size() - 131072);
    const std::string expectedBig = window.substr(window.find('\n') + 1);

    // A bound of zero or less gives empty text, not the marker. In noLineFeedInWindow the last 20
    // bytes are all 'x', so no whole line starts inside the window and nothing is returned.
    struct Case {
        const char* name;
        std::string content;
        qint64 maximum;
        std::string expected;
    } cases[] = {
        {"smallFileWhole", numberedLines(10), DiagnosticPrivacy::defaultTailBytes,
         numberedLines(10)},
        {"largerThanBound", big, DiagnosticPrivacy::defaultTailBytes, expectedBig},
        {"noLineFeedInWindow", "head\n" + std::string(40, 'x'), 20, ""},
        {"zeroMaximum", numberedLines(3), 0, ""},
        {"negativeMaximum", numberedLines(3), -5, ""},
        {"emptyFile", "", 100, ""},
    };
    for (const Case& c : cases) {
        const fs::path file = folder.writeFile(c.name, c.content);
        EXPECT_EQ(DiagnosticPrivacy::tail(qpath(file), c.maximum),
                  QString::fromStdString(c.expected))
            << c.name;
    }
}

TEST_F(DiagnosticPrivacyTail, CutCharacterAtTheWindowStartIsReplaced) {
    // "é" is two bytes; a window of 4 bytes starts in its middle, and that
    // partial line is dropped with the rest of the first line.
    const fs::path file = folder.writeFile("cut", "\xC3\xA9\nab");
    EXPECT_EQ(DiagnosticPrivacy::tail(qpath(file), 4), QStringLiteral("ab"));
    // The file has five bytes, so this bound covers it all and the first line is kept.
    EXPECT_EQ(DiagnosticPrivacy::tail(qpath(file), 100), QString::fromUtf8("\xC3\xA9\nab"));
}

TEST_F(DiagnosticPrivacyTail, AnythingButARegularFileIsUnavailable) {
    const fs::path target = folder.writeFile("target.log", "line\n");
    const fs::path link = folder.path() / "link.log";
    // The target is a readable regular file, so only the link itself can be the reason for the
    // refusal.
    fs::create_symlink(target, link);
    const fs::path fifo = folder.path() / "pipe";
    // Nothing ever opens this pipe for writing, so a plain blocking open for reading would hang
    // the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path unreadable = folder.writeFile("secret.log", "x\n");
    fs::permissions(unreadable, fs::perms::none);

    EXPECT_EQ(DiagnosticPrivacy::tail(qpath(folder.path() / "missing.log")), unavailable);
    EXPECT_EQ(DiagnosticPrivacy::tail(qpath(folder.path())), unavailable);
    EXPECT_EQ(DiagnosticPrivacy::tail(qpath(link)), unavailable);
    EXPECT_EQ(DiagnosticPrivacy::tail(qpath(fifo)), unavailable); // and does not block
    if (::geteuid() != 0) {                                       // root reads past permissions
        EXPECT_EQ(DiagnosticPrivacy::tail(qpath(unreadable)), unavailable);
    }
}

TEST_F(DiagnosticPrivacyTail, ModifiedEarlierOrdersByDateWithMissingAsDistantPast) {
    const fs::path older = folder.writeFile("older.log", "a");
    const fs::path newer = folder.writeFile("newer.log", "b");
    // Both files are written moments apart; setting one back an hour keeps the order clear of the
    // file system's time resolution.
    fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const QString missing = qpath(folder.path() / "missing.log");

    EXPECT_TRUE(DiagnosticPrivacy::modifiedEarlier(qpath(older), qpath(newer)));
    EXPECT_FALSE(DiagnosticPrivacy::modifiedEarlier(qpath(newer), qpath(older)));
    // The order is strict: neither a file compared with itself nor two missing files count as
    // earlier.
    EXPECT_FALSE(DiagnosticPrivacy::modifiedEarlier(qpath(newer), qpath(newer)));
    EXPECT_TRUE(DiagnosticPrivacy::modifiedEarlier(missing, qpath(older)));
    EXPECT_FALSE(DiagnosticPrivacy::modifiedEarlier(qpath(older), missing));
    EXPECT_FALSE(DiagnosticPrivacy::modifiedEarlier(missing, missing));
}

} // namespace
} // namespace hn
