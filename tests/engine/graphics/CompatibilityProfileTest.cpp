/*
 * Checks the rewrite of a bottle's configuration text, the environment that goes with it, and the
 * path of the restart marker. The rewrite takes text and returns text with a changed flag, so its
 * tests need no files; one parameterised suite covers results and another covers refusals. The
 * marker tests use real folders and a link, because different spellings of one path must lead to
 * the same marker. The two settings involved are the same in the rewrite and in the environment.
 */
#include "engine/graphics/CompatibilityProfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

using CompatibilityProfile::ConfigurationError;
using CompatibilityProfile::ConfigurationErrorKind;
using CompatibilityProfile::updatingBottleConfiguration;

// The whole section as it is appended when the text has none. The cases put a line break before
// it, which gives an empty line after existing text.
const QString added = QStringLiteral("[EnvironmentVariables]\n"
                                     "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"
                                     "\"WINEMSYNC\" = \"1\"\n");

struct RewriteCase {
    const char* name;
    QString input;
    // Equal to the input where nothing may change; the test derives the expected changed flag from
    // that.
    QString expected;
};

// Test listings show a case by its name, not by its bytes.
void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

class Rewrite : public testing::TestWithParam<RewriteCase> {};

// Runs the rewrite twice. The second run gets the first one's output and must leave it alone, or a
// bottle would be reported as changed each time it is checked.
TEST_P(Rewrite, GivesTheExpectedText) {
    const auto& c = GetParam();
    auto update = updatingBottleConfiguration(c.input);
    // Compared as standard strings so that a failure prints readable text.
    EXPECT_EQ(update.text.toStdString(), c.expected.toStdString());
    EXPECT_EQ(update.changed, c.input != c.expected);
    // The rewrite is a fixed point on its own output.
    auto again = updatingBottleConfiguration(update.text);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.text, update.text);
}

// A setting that is present keeps its place, spacing and comment, and only its value is replaced.
// Missing ones go to the end of the section, before the next header, with CX_GRAPHICS_BACKEND
// first. Header and keys are matched with their case, and a line starting with a semicolon does
// not count. A final line break is neither added nor lost when the section ends the text. Added
// lines use CR LF if the text does so throughout, otherwise LF. The last argument turns case names
// into test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    CompatibilityProfile, Rewrite,
    testing::Values(RewriteCase{"NoSectionWithFinalBreak", "[Bottle]\n", "[Bottle]\n\n" + added},
                    RewriteCase{"NoSectionWithoutFinalBreak", "[Bottle]", "[Bottle]\n\n" + added},
                    RewriteCase{"EmptyText", "", "\n" + added},
                    RewriteCase{"AlreadySetAnySpacingAndComments",
                                "[EnvironmentVariables]\n"
                                "\t\"CX_GRAPHICS_BACKEND\"=\"d3dmetal\"  ; chosen by us\n"
                                "  \"WINEMSYNC\"   =   \"1\"\t\n",
                                "[EnvironmentVariables]\n"
                                "\t\"CX_GRAPHICS_BACKEND\"=\"d3dmetal\"  ; chosen by us\n"
                                "  \"WINEMSYNC\"   =   \"1\"\t\n"},
                    RewriteCase{"ValueReplacedSpacingAndCommentKept",
                                "[EnvironmentVariables]\n"
                                "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"
                                "\"WINEMSYNC\"=\"0\" ;off\n",
                                "[EnvironmentVariables]\n"
                                "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"
                                "\"WINEMSYNC\"=\"1\" ;off\n"},
                    RewriteCase{"CommentedOutAndOtherCaseAreNoCandidates",
                                "[EnvironmentVariables]\n"
                                ";\"WINEMSYNC\" = \"0\"\n"
                                "\"cx_graphics_backend\" = \"wined3d\"\n",
                                "[EnvironmentVariables]\n"
                                ";\"WINEMSYNC\" = \"0\"\n"
                                "\"cx_graphics_backend\" = \"wined3d\"\n"
                                "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"
                                "\"WINEMSYNC\" = \"1\"\n"},
                    RewriteCase{"HeaderWithBlanksIsFound", " \t[EnvironmentVariables]\t \n",
                                " \t[EnvironmentVariables]\t \n"
                                "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"
                                "\"WINEMSYNC\" = \"1\"\n"},
                    RewriteCase{"LowerCaseHeaderIsNotTheSection", "[environmentvariables]\n",
                                "[environmentvariables]\n\n" + added},
                    RewriteCase{"InsertedBeforeTheNextSectionOnly",
                                "[EnvironmentVariables]\n"
                                "\"OTHER\" = \"x\"\n"
                                "\n"
                                "[Other]\n"
                                "\"WINEMSYNC\" = \"0\"\n",
                                "[EnvironmentVariables]\n"
                                "\"OTHER\" = \"x\"\n"
                                "\n"
                                "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"
                                "\"WINEMSYNC\" = \"1\"\n"
                                "[Other]\n"
                                "\"WINEMSYNC\" = \"0\"\n"},
                    RewriteCase{
                        "CrlfKeptEverywhere",
                        "[Bottle]\r\n\"Name\" = \"x\"\r\n[EnvironmentVariables]\r\n\"WINEMSYNC\" = "
                        "\"0\"\r\n",
                        "[Bottle]\r\n\"Name\" = \"x\"\r\n[EnvironmentVariables]\r\n"
                        "\"WINEMSYNC\" = \"1\"\r\n\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\r\n"},
                    RewriteCase{"SectionAtEndWithoutFinalBreak", "[EnvironmentVariables]",
                                "[EnvironmentVariables]\n"
                                "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"
                                "\"WINEMSYNC\" = \"1\""},
                    // A lone CR before an added line must not make the line ends
                    // CR LF on the next run; a text that mixes CR LF with lone LFs
                    // is split at the LFs, its CRs staying where they were.
                    RewriteCase{"LoneCarriageReturnAtTheEnd", "\b\n\r", "\b\n\r\n\n" + added},
                    RewriteCase{"LoneCarriageReturnEndsTheSection",
                                "[EnvironmentVariables]\n\"A\" = \"b\"\r",
                                "[EnvironmentVariables]\n\"A\" = \"b\"\r\n"
                                "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"
                                "\"WINEMSYNC\" = \"1\""},
                    RewriteCase{"MixedLineEndsSplitAtLineFeeds",
                                "[Bottle]\r\n\"Name\" = \"x\"\n[EnvironmentVariables]\r\n"
                                "\"WINEMSYNC\" = \"0\"\r\n",
                                "[Bottle]\r\n\"Name\" = \"x\"\n[EnvironmentVariables]\r\n"
                                "\"WINEMSYNC\" = \"1\"\r\n"
                                "\"CX_GRAPHICS_BACKEND\" = \"d3dmetal\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    QString input;
    // The kind is compared, not the message, so wording can change freely.
    ConfigurationErrorKind kind;
};

// Found by GoogleTest through the argument's type, like the overload for RewriteCase.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class RewriteError : public testing::TestWithParam<ErrorCase> {};

// Only ConfigurationError is caught; an exception of another type reaches GoogleTest and fails the
// test there.
TEST_P(RewriteError, IsThrown) {
    const auto& c = GetParam();
    try {
        updatingBottleConfiguration(c.input);
        // Reached when the rewrite returned normally; FAIL also leaves the test.
        FAIL() << "no error thrown";
    } catch (const ConfigurationError& error) {
        EXPECT_EQ(error.kind(), c.kind);
    }
}

// The rewrite refuses to choose when it is unclear which line counts. A second header is an error
// even with nothing below it, and so is a repeated key when one of its lines already holds the
// right value. A value must be one quoted string, followed at most by blanks and a comment that
// starts with a semicolon; a number sign does not start one.
INSTANTIATE_TEST_SUITE_P(
    CompatibilityProfile, RewriteError,
    testing::Values(
        ErrorCase{"TwoHeadersEvenWithEmptySecond",
                  "[EnvironmentVariables]\n\"WINEMSYNC\" = \"1\"\n[EnvironmentVariables]\n",
                  ConfigurationErrorKind::ambiguousSection},
        ErrorCase{"KeyTwice",
                  "[EnvironmentVariables]\n\"WINEMSYNC\" = \"1\"\n\"WINEMSYNC\"=\"0\"\n",
                  ConfigurationErrorKind::ambiguousSetting},
        ErrorCase{"UnquotedValue", "[EnvironmentVariables]\n\"WINEMSYNC\" = 1\n",
                  ConfigurationErrorKind::malformedSetting},
        ErrorCase{"EmbeddedQuote", "[EnvironmentVariables]\n\"WINEMSYNC\" = \"1\"x\"\n",
                  ConfigurationErrorKind::malformedSetting},
        ErrorCase{"TrailingTextNotAComment",
                  "[EnvironmentVariables]\n\"WINEMSYNC\" = \"1\" # note\n",
                  ConfigurationErrorKind::malformedSetting},
        // The first key is fine; the later one still fails the whole rewrite.
        ErrorCase{"LaterKeyFails",
                  "[EnvironmentVariables]\n\"CX_GRAPHICS_BACKEND\" = \"x\"\n\"WINEMSYNC\" = 0\n",
                  ConfigurationErrorKind::malformedSetting}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompatibilityProfile, EnvironmentHoldsTheSetup) {
    const auto& env = CompatibilityProfile::environment();
    // The size is checked too, so a third variable added to the environment has to be added here
    // as well.
    ASSERT_EQ(env.size(), 2);
    EXPECT_EQ(env.value("CX_GRAPHICS_BACKEND"), "d3dmetal");
    EXPECT_EQ(env.value("WINEMSYNC"), "1");
}

TEST(CompatibilityProfile, RestartMarkerIsOnePerBottleWhateverItsPathForm) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Both folders of x/B are created, while x/y is not. The form x/y/../B can therefore be
    // resolved as text, but not by walking through the folders.
    const QString real = root.filePath("x/B");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, root.filePath("link")));

    // The first argument only forms the start of the result; nothing in the test creates a folder
    // at that place.
    const QString marker = CompatibilityProfile::restartMarker("/data", real);
    for (const QString& form :
         {root.filePath("x/./B"), root.filePath("x/y/../B"), root.filePath("link"), real + "/"})
        EXPECT_EQ(CompatibilityProfile::restartMarker("/data", form), marker) << form.toStdString();
    // A marker that ignored the bottle would pass the comparisons above, so a sibling path must
    // give another one.
    EXPECT_NE(CompatibilityProfile::restartMarker("/data", root.filePath("x/C")), marker);

    EXPECT_TRUE(marker.startsWith("/data/Profiles/"));
    EXPECT_TRUE(marker.endsWith(".restart-required"));
    // Drops the folder and the part after the last dot, which leaves the digest: 256 bits in
    // hexadecimal are 64 digits.
    const QString digits = QFileInfo(marker).completeBaseName();
    EXPECT_EQ(digits.size(), 64);
    // Lower case is part of the file name, and it matters on file systems that tell case apart.
    EXPECT_EQ(digits, digits.toLower());
}

// A path that does not exist has no links to resolve, so it is only tidied: /nonexistent/./B
// becomes /nonexistent/B before hashing. Computing the digest here pins the file name, so a marker
// written earlier is found again only while this scheme stays the same.
TEST(CompatibilityProfile, RestartMarkerOfAMissingBottleIsTheDigestOfItsPath) {
    // sha256("/nonexistent/B")
    EXPECT_EQ(
        CompatibilityProfile::restartMarker("/d", "/nonexistent/./B"),
        "/d/Profiles/" +
            QString::fromLatin1(
                QCryptographicHash::hash("/nonexistent/B", QCryptographicHash::Sha256).toHex()) +
            ".restart-required");
}

} // namespace
} // namespace hn
