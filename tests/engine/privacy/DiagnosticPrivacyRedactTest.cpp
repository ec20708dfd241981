#include "engine/privacy/DiagnosticPrivacy.h"

#include <QString>
#include <gtest/gtest.h>

namespace hn {
namespace {

#define REDACTED u"[REDACTED: potentially identifying line]"
const QString home = QStringLiteral("/home/alice");

struct RedactCase {
    const char* name;
    const char16_t* input;
    const char16_t* expected;
};

class RedactTable : public testing::TestWithParam<RedactCase> {};

TEST_P(RedactTable, GivesTheCleanedText) {
    EXPECT_EQ(DiagnosticPrivacy::redact(QString::fromUtf16(GetParam().input), home),
              QString::fromUtf16(GetParam().expected));
}

// What redaction writes is clean already: a second pass finds nothing more.
TEST_P(RedactTable, RedactingTheResultChangesNothing) {
    const QString once = DiagnosticPrivacy::redact(QString::fromUtf16(GetParam().input), home);
    EXPECT_EQ(DiagnosticPrivacy::redact(once, home), once);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RedactTable,
    testing::Values(
        // Keyword rule: whole lines, any letter case, inside longer words.
        RedactCase{"steamIdAnyCase", u"Loaded STEAMid 7656 ok", REDACTED},
        RedactCase{"steamIdOneCharBetween", u"steam_id=1", REDACTED},
        RedactCase{"profileLine", u"reading profile 3", REDACTED},
        RedactCase{"userBlankName", u"user name: bob", REDACTED},
        RedactCase{"insideLongerWord", u"chatter and accounts", REDACTED},
        RedactCase{"keywordBeforeHome", u"token at /home/alice/x", REDACTED},
        RedactCase{"longSFolds", u"\u017Fecret found", REDACTED},
        RedactCase{"kelvinSignFolds", u"to\u212Aen refreshed", REDACTED},
        RedactCase{"sharpSFolds", u"pa\u00DFword wrong", REDACTED},
        RedactCase{"onlyTheMatchingLine", u"ok\nlogin failed\nfine", u"ok\n" REDACTED u"\nfine"},
        // Home rule.
        RedactCase{"homePath", u"open /home/alice/Documents/x.log", u"open [PATH]"},
        RedactCase{"homePrefixOfLongerPath", u"open /home/alice2/x", u"open [PATH]"},
        RedactCase{"literalHomeMarker", u"left [HOME]/x here", u"left [PATH]"},
        // Pattern rules, in order.
        RedactCase{"windowsPath", u"saved to C:\\Games\\ETS2\\save", u"saved to [PATH]"},
        RedactCase{"clockTime", u"at 12:34:56 done", u"at [IP] done"},
        RedactCase{"fourPartVersion", u"game 1.50.3.7 ok", u"game [IP] ok"},
        RedactCase{"ipv4WithPort", u"connect 10.0.0.1:8080 now", u"connect [IP] now"},
        RedactCase{"ipv6", u"addr fe80::1 up", u"addr [IP] up"},
        RedactCase{"seventeenDigits", u"id 76561198000000000 x", u"id [ID] x"},
        // The long-number rule takes 15 to 20 digits: both ends, and one past each.
        RedactCase{"fifteenDigits", u"n 123456789012345 x", u"n [ID] x"},
        RedactCase{"twentyDigits", u"n 12345678901234567890 x", u"n [ID] x"},
        RedactCase{"fourteenDigitsStay", u"n 12345678901234 x", u"n 12345678901234 x"},
        RedactCase{"twentyOneDigitsStay", u"n 123456789012345678901 x",
                   u"n 123456789012345678901 x"},
        RedactCase{"unicodeDigits",
                   u"n \u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660"
                   u"\u0661\u0662\u0663\u0664\u0665\u0666\u0667 x",
                   u"n [ID] x"},
        RedactCase{"emailInsideUrl", u"see https://x.example/u/a@b.example.org/p end",
                   u"see [URL] end"},
        RedactCase{"email", u"write to john.doe@example.com now", u"write to [EMAIL] now"},
        RedactCase{"emailBacksOffToLastDot", u"a@b.cc.d", u"[EMAIL].d"},
        RedactCase{"urlStopsAtQuote", u"href=\"http://x.test/a\" rel", u"href=\"[URL]\" rel"},
        RedactCase{"uuid", u"run 123E4567-e89b-12d3-a456-426614174000 end", u"run [UUID] end"},
        RedactCase{"macPathRoot", u"in /Users/Bob/Library", u"in [PATH]"},
        RedactCase{"linuxUserFolder", u"in /home/bob/x", u"in [PATH]"},
        RedactCase{"otherPathsStay", u"lib /usr/lib/x.so", u"lib /usr/lib/x.so"},
        RedactCase{"pathAtTheStartOfALine", u"ok\n/Volumes/Games/x not found", u"ok\n[PATH]"},
        RedactCase{"homeAtTheStartOfALine", u"/home/bob smith/x", u"[PATH]"},
        // Line structure.
        RedactCase{"crlfBecomesTwoLines", u"a\r\nb\r\n", u"a\n\nb\n\n"},
        RedactCase{"everySeparator", u"a\u000Bb\u000Cc\u0085d\u2028e\u2029f", u"a\nb\nc\nd\ne\nf"},
        RedactCase{"empty", u"", u""},
        // A rule's marker makes a boundary that lets another rule match; a
        // drive letter belongs to its path; a marker is never a keyword.
        RedactCase{"addressBeforeAPath", u"connect 10.0.0.5C:\\Games\\x", u"connect [IP][PATH]"},
        RedactCase{"idBeforeAPath", u"id 76561198000000000C:\\Games\\x", u"id [ID][PATH]"},
        RedactCase{"clockBeforeAPath", u"at 12:30:45C:\\Users\\bob\\save", u"at [IP][PATH]"},
        RedactCase{"emailBeforeAPath", u"to bob@host.comC:\\Users\\bob", u"to [EMAIL][PATH]"},
        // A web address takes the folder path in it, and the words after it stay.
        RedactCase{"urlWithAPath", u"https://h/tmp/x and more", u"[URL] and more"},
        // A user's name may hold a space, so a web address into a home takes the rest of the
        // line, as a path into a home does.
        RedactCase{"urlIntoAHome", u"got https://h/Users/x from /Users/bob/y", u"got [URL]"},
        RedactCase{"urlIntoAHomeWithASpace",
                   u"see http://10.0.0.5/Users/alice smith/Documents/x.txt for details",
                   u"see [URL]"},
        RedactCase{"urlIntoALinuxHome", u"see https://h/files/HOME/alice smith/x then",
                   u"see [URL]"},
        RedactCase{"urlWithUsersInAName", u"see https://h/tmp/myusers/x and more",
                   u"see [URL] and more"},
        RedactCase{"markersAreNoKeywords",
                   u"sent [EMAIL] and [REDACTED: potentially identifying line]",
                   u"sent [EMAIL] and [REDACTED: potentially identifying line]"},
        RedactCase{"keywordAcrossAMarker", u"steam[ID] user[IP]name", u"steam[ID] user[IP]name"},
        RedactCase{"lowerCaseMarkerIsAWord", u"sent [email]", REDACTED}),
    [](const testing::TestParamInfo<RedactCase>& info) { return std::string(info.param.name); });

TEST(DiagnosticPrivacyRedact, EmptyHomeLeavesTheTextAlone) {
    EXPECT_EQ(DiagnosticPrivacy::redact(QStringLiteral("a/b c"), QString()),
              QStringLiteral("a/b c"));
}

// Each line is a shape on which a backtracking engine takes quadratic time
// for one of the rules; all must come back at once with the right text.
TEST(DiagnosticPrivacyRedact, LongLinesStayLinear) {
    const qsizetype n = 150000;
    const QString letters = QString(n, QLatin1Char('a'));
    const QString half = QString(n / 2, QLatin1Char('a'));
    const QString colons = QLatin1Char('a') + QString(n - 1, QLatin1Char(':'));
    const QString digits = QString(n, QLatin1Char('7'));
    const QString dotted = QStringLiteral("1.").repeated(n / 2);
    const QString urlRun = QStringLiteral("http://").repeated(n / 7);

    EXPECT_EQ(DiagnosticPrivacy::redact(letters, home), letters);
    EXPECT_EQ(DiagnosticPrivacy::redact(half + u'@' + half, home), half + u'@' + half);
    EXPECT_EQ(DiagnosticPrivacy::redact(colons, home), colons);
    EXPECT_EQ(DiagnosticPrivacy::redact(digits, home), digits);
    EXPECT_EQ(DiagnosticPrivacy::redact(dotted, home), QStringLiteral("[IP].").repeated(n / 8));
    EXPECT_EQ(DiagnosticPrivacy::redact(urlRun, home), QStringLiteral("[URL]"));
}

} // namespace
} // namespace hn
