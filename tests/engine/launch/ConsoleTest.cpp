#include "engine/core/LaunchIssue.h"
#include "engine/launch/ConsoleBuffer.h"
#include "engine/launch/ConsoleDecoder.h"
#include "engine/launch/ConsolePhrases.h"
#include "engine/launch/Graphemes.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace hn {
namespace {

// Reads of the terminal, one after the other until the output ends, and the text they make.
struct DecodeCase {
    const char* name;
    std::vector<QByteArray> reads;
    QString text;
};

template <std::size_t N> void expectDecoded(const DecodeCase (&cases)[N]) {
    for (const DecodeCase& c : cases) {
        ConsoleDecoder decoder;
        QString text;
        for (const QByteArray& read : c.reads)
            text += decoder.decode(read);
        text += decoder.finish();
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(ConsoleDecoder, JoinsWhatReadsSplitAndTurnsLineEndsIntoLineFeeds) {
    const DecodeCase cases[] = {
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
    expectDecoded(cases);
}

TEST(ConsoleDecoder, HoldsBackOnlyWhatTheNextReadDecides) {
    ConsoleDecoder decoder;
    EXPECT_EQ(decoder.decode("50%\r"), "50%");
    EXPECT_EQ(decoder.decode("60%"), "\n60%");
    EXPECT_EQ(decoder.decode("a\xc3"), "a");
    EXPECT_EQ(decoder.decode("\xa9\r\n"), QString::fromUtf8("\xc3\xa9\n"));
    EXPECT_EQ(decoder.decode("z"), "z");
}

TEST(ConsoleDecoder, RemovesTerminalControlSequencesAlsoWhenAReadSplitsThem) {
    const DecodeCase cases[] = {
        {"cursor hidden and shown", {"\x1b[?25lone\r\n\x1b[?25htwo\r\n"}, "one\ntwo\n"},
        {"colours inside words", {"http \x1b[1;31mer\x1b[0mror"}, "http error"},
        {"CSI split after ESC", {"a\x1b", "[0mb"}, "ab"},
        {"CSI split inside its parameters", {"a\x1b[38;5", ";196mb"}, "ab"},
        {"CSI split before its final byte", {"a\x1b[?25", "lb"}, "ab"},
        {"title ended by BEL", {"\x1b]0;Steam\x07ready"}, "ready"},
        {"title ended by ESC \\", {"\x1b]2;Steam\x1b\\ready"}, "ready"},
        {"title split thrice", {"\x1b]0;St", "eam\x1b", "\\ready"}, "ready"},
        {"ESC x pair",
         {"a\x1b"
          "7b\x1b"
          "8c"},
         "abc"},
        {"ESC with an intermediate byte", {"a\x1b(Bb"}, "ab"},
        {"ESC ( B split", {"a\x1b(", "Bb"}, "ab"},
        {"ESC ESC", {"a\x1b\x1b[0mb"}, "ab"},
        {"a line end inside a CSI is kept", {"a\x1b[1\r\nb"}, "a\nb"},
        {"an unended title stops at the line's end", {"\x1b]0;lost\nkept"}, "\nkept"},
        {"a character split around a sequence",
         {"\xc5", "\x1b[0m\x91"},
         QString::fromUtf8("\xc5\x91")},
        {"CR before a sequence still pairs with LF", {"a\r\x1b[K", "\nb"}, "a\nb"},
        {"unfinished sequence at the end", {"a\x1b[3"}, "a"},
        // The lowest and the highest final byte of a CSI sequence.
        {"CSI ended by @", {"a\x1b[@b"}, "ab"},
        {"CSI ended by ~", {"a\x1b[3~b"}, "ab"},
        // A space is an intermediate byte (the cursor's shape, the 7-bit controls).
        {"CSI with a space", {"a\x1b[2 qb"}, "ab"},
        {"ESC with a space", {"a\x1b Fb"}, "ab"},
        {"a title ended by the ESC of a new sequence", {"\x1b]0;t\x1b[0mb"}, "b"},
    };
    expectDecoded(cases);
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

// What a viewer shows that applies each edit as it comes.
struct Viewer {
    QString text;
    void apply(const ConsoleEdit& edit) {
        text = edit.replaces ? edit.appended : text + edit.appended;
        text.remove(0, edit.removed);
    }
};

// A letter followed by accents over and over is one character without end. Each append walks
// the last character again, since more may join it, so it would cost each append the whole
// character and the console all of it in memory: it is cut to the longest character, and a
// viewer gets only what was kept.
TEST(ConsoleBuffer, ACharacterWithoutEndIsCutToTheLongest) {
    struct Case {
        const char* name;
        QString mark;
        qsizetype kept; // units of the letter and its marks
    };
    const Case cases[] = {
        {"combining acute", QString(QChar(0x0301)), ConsoleBuffer::longestCharacter},
        // a pair of surrogates is never split: the cut leaves one unit less
        {"mark beyond the BMP", QString::fromUcs4(U"\U0001D165"),
         ConsoleBuffer::longestCharacter - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleBuffer console;
        Viewer viewer;
        viewer.apply(console.setText("line\na"));
        for (int i = 0; i < 64; ++i) {
            viewer.apply(console.append(c.mark.repeated(4096 / c.mark.size())));
            ASSERT_EQ(console.text().size(), 5 + c.kept) << "append " << i;
        }
        EXPECT_EQ(console.characterCount(), 6);
        EXPECT_EQ(console.text(), "line\na" + c.mark.repeated((c.kept - 1) / c.mark.size()));
        EXPECT_EQ(viewer.text, console.text());
        viewer.apply(console.append("\nnext"));
        EXPECT_EQ(console.characterCount(), 11);
        EXPECT_EQ(viewer.text, console.text());
    }
}

// Characters of many units each would reach the bound in characters only with a console many
// times its size in memory; the bound in code units cuts it first, at a character's start.
TEST(ConsoleBuffer, ABoundInCodeUnitsStandsBesideTheOneInCharacters) {
    const QString flag = QString::fromUcs4(U"\U0001F1ED\U0001F1FA"); // one character, 4 units
    ConsoleBuffer console(1000, 500, 4000, 120, 62);
    Viewer viewer;
    for (int i = 0; i < 29; ++i)
        viewer.apply(console.append(flag));
    EXPECT_EQ(console.text().size(), 116);
    const ConsoleEdit edit = console.append(flag);
    viewer.apply(edit);
    EXPECT_EQ(edit.removed, 60);
    EXPECT_EQ(console.text(), flag.repeated(15));
    EXPECT_EQ(console.characterCount(), 15);
    EXPECT_EQ(viewer.text, console.text());
}

bool boundaryAt(const QString& text, qsizetype position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// The units the counting takes as standing alone must have a boundary between any two of
// them, whatever comes before: checked against the Unicode tables for every such unit,
// beside a sample of the others and after the neighbours that join across most rules.
TEST(Graphemes, UnitsTakenAsStandingAloneNeverJoinEachOther) {
    const QString before[] = {QString(),
                              QStringLiteral("\u200d"),
                              QString::fromUtf8("\xf0\x9f\x91\x8d\xe2\x80\x8d"),
                              QString::fromUtf8("\xf0\x9f\x87\xad"),
                              QStringLiteral("\u0600"),
                              QStringLiteral("\r"),
                              QStringLiteral("\u1100")};
    std::vector<char16_t> sample;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit)
        if (Graphemes::standsAlone(char16_t(unit)) &&
            (unit % 251 == 0 || !Graphemes::standsAlone(char16_t(unit - 1)) ||
             !Graphemes::standsAlone(char16_t(unit + 1))))
            sample.push_back(char16_t(unit));
    ASSERT_GT(sample.size(), 20u);
    int failures = 0;
    for (unsigned unit = 0; unit <= 0xFFFF && failures < 10; ++unit) {
        if (!Graphemes::standsAlone(char16_t(unit)))
            continue;
        for (const QString& prefix : before) {
            for (char16_t other : sample) {
                for (const bool unitFirst : {true, false}) {
                    const QChar first(unitFirst ? char16_t(unit) : other);
                    const QChar second(unitFirst ? other : char16_t(unit));
                    const QString text = prefix + first + second;
                    if (!boundaryAt(text, prefix.size() + 1)) {
                        ADD_FAILURE() << "U+" << std::hex << unsigned(first.unicode()) << " and U+"
                                      << unsigned(second.unicode()) << " join after a prefix of "
                                      << std::dec << prefix.size() << " units";
                        ++failures;
                    }
                }
            }
        }
    }
}

// Every code point, alone: what the phrases read is its lower case with every unit outside
// ASCII as one symbol that no phrase holds.
TEST(ConsolePhrases, ReadEveryCharacterAsItsLowerCase) {
    int failures = 0;
    for (char32_t code = 0; code <= 0x10FFFF && failures < 10; ++code) {
        const QString text = QString::fromUcs4(&code, 1);
        QByteArray expected;
        for (QChar unit : text.toLower())
            expected += unit.unicode() < 0x80 ? char(unit.unicode()) : char(0x80);
        const QByteArray read = ConsolePhrases::symbols(text);
        if (read != expected) {
            ADD_FAILURE() << "U+" << std::hex << unsigned(code) << " reads as "
                          << read.toHex().toStdString() << ", its lower case as "
                          << expected.toHex().toStdString();
            ++failures;
        }
    }
}

// The plain way: every character of the whole text counted afresh, the cut by counting,
// the classification of the lower-cased window.
struct PlainConsole {
    qsizetype cutAt;
    qsizetype keep;
    qsizetype window;
    QString text;

    qsizetype append(const QString& piece) {
        text += piece;
        if (clusters(text) < cutAt)
            return 0;
        const QString kept = lastClusters(text, keep);
        const qsizetype removed = text.size() - kept.size();
        text = kept;
        return removed;
    }
    std::optional<LaunchIssue> classify() const {
        return LaunchIssues::classify(lastClusters(text, window));
    }
};

// Random pieces of output (phrases in any case and split anywhere, characters that join
// their neighbours, the units whose lower case is ASCII), appended to consoles with small
// bounds so that cuts come often and the window slides past the phrases; the console is
// classified now and then, as while a launch runs, so the phrases catch up over several
// pieces. Cut sizes, texts, counts and classifications must equal the plain way's.
TEST(ConsoleBuffer, CutsAndClassifiesAsThePlainWayOnRandomOutput) {
    const QStringList pieces = {
        "Permission Denied", "permission", " denied", "UNSUPPORTED GAME VERSION", "Waiting 5 s",
        " for Steam to start up", "FOR STEAM", " TO START UP", "connectionError:", "SSLError",
        "HTTP Error 503", "Failed to download", "No space left on device", "game version",
        " mismatch", "unable to find logged in steam user", "http", " e", "rror",
        QString::fromUtf8("perm\xc4\xb0ssion denied"), // capital I with a dot
        QString::fromUtf8("\xe2\x84\xaa"),             // Kelvin sign
        "\n", "\r", "\r\n", "ok ", "xxxxxxxxxxxx",
        QString::fromUtf8("m\xc3\xb3"
                          "d \xe2\x80\x94 "),
        QString::fromUtf8("e\xcc\x81"), QString::fromUtf8("\xcc\x81"),
        QString::fromUtf8("\xf0\x9f\x91\x8d"), QString::fromUtf8("\xf0\x9f\x8f\xbd"),
        QString::fromUtf8("\xe2\x80\x8d"), QString::fromUtf8("\xf0\x9f\x87\xad"),
        QString::fromUtf8("\xd8\x80"), QString::fromUtf8("\xe1\x84\x80\xe1\x85\xa1"),
        QString::fromUtf8("\xe2\x96\x88\xe2\x96\x91"), "\t",
        // regional indicators after an emoji pair up as the finder over the whole text says
        QString::fromUtf8("\xf0\x9f\x91\x8d\xf0\x9f\x87\xad"),
        QString::fromUtf8("a\xf0\x9f\x87\xad")};
    struct Bounds {
        qsizetype cutAt;
        qsizetype keep;
        qsizetype window;
    };
    const Bounds bounds[] = {{61, 40, 9}, {200, 120, 50}, {97, 60, 400}, {30, 1, 5}};
    for (const Bounds& b : bounds) {
        for (unsigned seed : {11u, 12u, 13u}) {
            SCOPED_TRACE(testing::Message() << "cut at " << b.cutAt << ", keep " << b.keep
                                            << ", window " << b.window << ", seed " << seed);
            std::mt19937 random(seed);
            ConsoleBuffer console(b.cutAt, b.keep, b.window);
            PlainConsole plain{b.cutAt, b.keep, b.window, {}};
            for (int step = 0; step < 4000; ++step) {
                if (random() % 500 == 0) {
                    const QString text = pieces[random() % pieces.size()].repeated(random() % 40);
                    console.setText(text);
                    plain.text = text;
                    plain.append(QString());
                } else {
                    const QString& piece = pieces[static_cast<qsizetype>(random() % pieces.size())];
                    const ConsoleEdit edit = console.append(piece);
                    ASSERT_EQ(edit.removed, plain.append(piece)) << "step " << step;
                    ASSERT_EQ(edit.appended, piece);
                }
                ASSERT_EQ(console.text(), plain.text) << "step " << step;
                ASSERT_EQ(console.characterCount(), clusters(plain.text)) << "step " << step;
                if (random() % 3 == 0) {
                    ASSERT_EQ(console.classifyTail(), plain.classify()) << "step " << step;
                }
            }
        }
    }
}

} // namespace
} // namespace hn
