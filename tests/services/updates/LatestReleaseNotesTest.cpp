/*
 * Checks how LatestReleaseNotes::extract cuts the newest section out of a changelog text. The
 * section runs from the first line that starts with two number signs and a space to the next such
 * line or the end of the text, and without such a line the result is nullopt.
 */
#include "services/updates/LatestReleaseNotes.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// The line ends come out as plain line feeds, "### Fixes" does not end the section, and the blank
// line before "## 1.4.4" is trimmed.
TEST(LatestReleaseNotesTest, TheFirstSectionWithItsSubsectionsIsCutOutOfACrLfChangelog) {
    const QString changelog = QStringLiteral("# Changelog\r\n"
                                             "\r\n"
                                             "## 1.5.0\r\n"
                                             "- Faster start\r\n"
                                             "### Fixes\r\n"
                                             "- No freeze\r\n"
                                             "\r\n"
                                             "## 1.4.4\r\n"
                                             "- Older\r\n");
    EXPECT_EQ(LatestReleaseNotes::extract(changelog),
              QStringLiteral("## 1.5.0\n- Faster start\n### Fixes\n- No freeze"));
}

TEST(LatestReleaseNotesTest, SectionsStartOnlyAtTwoNumberSignsAndASpace) {
    struct Case {
        const char* what;
        QString text;
        std::optional<QString> section;
    };
    // In "### 1.0" the third character is a number sign and in "##1.0" a digit, so neither has the
    // space that makes a heading.
    const Case cases[] = {
        {"the only heading is the last line", QStringLiteral("intro\n- x\n## 2.0"),
         QStringLiteral("## 2.0")},
        {"only subheadings", QStringLiteral("# Title\n### 1.0\n- x\n"), std::nullopt},
        {"number signs directly before a word", QStringLiteral("##1.0\n- x"), std::nullopt},
        {"no text", QString(), std::nullopt},
        {"a heading further in a line does not count", QStringLiteral("see ## 1.0\n- x"),
         std::nullopt},
        {"a lone carriage return stays inside its line", QStringLiteral("## 1.0\ra\n- b\n## 0.9"),
         QStringLiteral("## 1.0\ra\n- b")},
        {"white space around the section goes, inside it stays",
         QStringLiteral("## 1.0  \n\n  - a\n\n\n## 0.9"), QStringLiteral("## 1.0  \n\n  - a")},
        {"the section runs to the end", QStringLiteral("## 1.0\n- a\n- b\n"),
         QStringLiteral("## 1.0\n- a\n- b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatestReleaseNotes::extract(c.text), c.section) << c.what;
}

} // namespace
} // namespace hn
