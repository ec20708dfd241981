#include "engine/launch/ConsoleBuffer.h"
#include "engine/launch/ConsoleDecoder.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace hn {
namespace {

TEST(ConsoleDecoder, JoinsWhatReadsSplitAndTurnsLineEndsIntoLineFeeds) {
    struct Case {
        const char* name;
        std::vector<QByteArray> reads;
        QString text;
    };
    const Case cases[] = {
        {"terminal line ends", {"one\r\ntwo\r\n"}, "one\ntwo\n"},
        {"CR LF split between reads", {"one\r", "\ntwo"}, "one\ntwo"},
        {"progress redraws", {"10%\r20%\r"}, "10%\n20%\n"},
        {"lone CR inside a read", {"x\ry"}, "x\ny"},
        {"CR then CR LF", {"\r\r\n"}, "\n\n"},
        {"two-byte character split", {"\xc5", "\x91"}, QString::fromUtf8("\xc5\x91")},
        {"four-byte character split thrice",
         {"\xf0", "\x9f", "\x98\x80!"},
         QString::fromUtf8("\xf0\x9f\x98\x80!")},
        {"four-byte character split after its third byte",
         {"\xf0\x9f\x98", "\x80!"},
         QString::fromUtf8("\xf0\x9f\x98\x80!")},
        {"ill-formed byte",
         {"a\xff"
          "b"},
         QString::fromUtf8("a\xef\xbf\xbd"
                           "b")},
        {"unfinished character at the end", {"a\xc5"}, QString::fromUtf8("a\xef\xbf\xbd")},
    };
    for (const Case& c : cases) {
        ConsoleDecoder decoder;
        QString text;
        for (const QByteArray& read : c.reads)
            text += decoder.decode(read);
        text += decoder.finish();
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(ConsoleDecoder, HoldsBackOnlyWhatTheNextReadDecides) {
    ConsoleDecoder decoder;
    EXPECT_EQ(decoder.decode("50%\r"), "50%");
    EXPECT_EQ(decoder.decode("60%"), "\n60%");
    EXPECT_EQ(decoder.decode("a\xc3"), "a");
    EXPECT_EQ(decoder.decode("\xa9\r\n"), QString::fromUtf8("\xc3\xa9\n"));
    EXPECT_EQ(decoder.decode("z"), "z");
}

// Grapheme clusters of a whole text, the slow and obvious way.
qsizetype clusters(const QString& text) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (f.toNextBoundary() >= 0)
        ++n;
    return n;
}

QString lastClusters(const QString& text, qsizetype n) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    f.toEnd();
    qsizetype start = text.size();
    for (qsizetype i = 0; i < n && start > 0; ++i)
        start = f.toPreviousBoundary();
    return text.sliced(start);
}

TEST(ConsoleBuffer, AtTheThresholdKeepsExactlyTheLastCharacters) {
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QChar(u'a' + i % 26);
    ConsoleBuffer console;
    console.append(text);
    EXPECT_EQ(console.characterCount(), 200000);
    console.append("!");
    EXPECT_EQ(console.characterCount(), 150000);
    EXPECT_EQ(console.text(), (text + "!").right(150000));
}

TEST(ConsoleBuffer, CountsWhatTheUserSeesAsOneCharacterAcrossAppends) {
    struct Case {
        const char* name;
        std::vector<QString> appends;
        qsizetype count;
    };
    const Case cases[] = {
        {"CR LF", {"a\r", "\nb"}, 3},
        {"accent after its letter", {"e", QString::fromUtf8("\xcc\x81")}, 1},
        {"emoji and skin tone",
         {QString::fromUtf8("\xf0\x9f\x91\x8d"), QString::fromUtf8("\xf0\x9f\x8f\xbd")},
         1},
        {"flag of two regional indicators",
         {QString::fromUtf8("\xf0\x9f\x87\xad"), QString::fromUtf8("\xf0\x9f\x87\xba")},
         1},
        {"line feed ends a character", {"a\n", QString::fromUtf8("\xcc\x81")}, 3},
    };
    for (const Case& c : cases) {
        ConsoleBuffer console;
        for (const QString& piece : c.appends)
            console.append(piece);
        EXPECT_EQ(console.characterCount(), c.count) << c.name;
    }
}

// Many small appends against the whole text counted afresh each time, with a small bound
// so that the cut happens often.
TEST(ConsoleBuffer, AppendsAndCutsAgreeWithCountingTheWholeText) {
    const QStringList pieces = {"a",
                                "\r",
                                "\n",
                                "x\ny",
                                QString::fromUtf8("e\xcc\x81"),
                                QString::fromUtf8("\xcc\x81"),
                                QString::fromUtf8("\xf0\x9f\x91\x8d"),
                                QString::fromUtf8("\xf0\x9f\x8f\xbd"),
                                QString::fromUtf8("\xf0\x9f\x87\xad"),
                                "long line without an end "};
    std::mt19937 random(7);
    ConsoleBuffer console(61, 40);
    QString reference;
    for (int step = 0; step < 3000; ++step) {
        const QString& piece = pieces[static_cast<qsizetype>(random() % pieces.size())];
        console.append(piece);
        reference += piece;
        if (clusters(reference) >= 61)
            reference = lastClusters(reference, 40);
        ASSERT_EQ(console.text(), reference) << "step " << step;
        ASSERT_EQ(console.characterCount(), clusters(reference)) << "step " << step;
        ASSERT_EQ(console.tail(9), lastClusters(reference, 9)) << "step " << step;
    }
}

TEST(ConsoleBuffer, ClassifiesOnlyTheLastFourThousandCharacters) {
    ConsoleBuffer console;
    console.append("Error: Permission denied\n");
    EXPECT_EQ(console.classifyTail(), LaunchIssue::storage);
    console.append(QString(3982, QLatin1Char('.'))); // the phrase ends the window
    EXPECT_EQ(console.classifyTail(), LaunchIssue::storage);
    console.append(".");
    EXPECT_EQ(console.classifyTail(), std::nullopt);
}

TEST(ConsoleBuffer, SetTextAndClearStartTheCountAfresh) {
    ConsoleBuffer console(11, 5);
    console.setText("banner\r\n");
    EXPECT_EQ(console.characterCount(), 7);
    console.append("abcd");
    EXPECT_EQ(console.text(), "\r\nabcd"); // 11 characters reached: the last 5 stay
    console.clear();
    EXPECT_EQ(console.characterCount(), 0);
    EXPECT_EQ(console.text(), "");
}

} // namespace
} // namespace hn
