/*
 * Checks the rows behind the language, game and bottle pickers, each a map with a shown "text" and
 * a "value" that tells the choices apart.
 */
#include "ui/viewmodels/PickerRows.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// A row without "text" adds an empty string, so the list keeps one entry per row.
QStringList texts(const QVariantList& rows) {
    QStringList list;
    for (const QVariant& row : rows)
        list << row.toMap().value(QStringLiteral("text")).toString();
    return list;
}

TEST(PickerRowsTest, RowsShowTheirTextsVerbatimInEnumerationOrder) {
    EXPECT_EQ(texts(PickerRows::languagePickerItems()),
              (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch"),
                           QStringLiteral("Magyar")}));
    EXPECT_EQ(texts(PickerRows::gamePickerItems()),
              (QStringList{QStringLiteral("Euro Truck Simulator 2"),
                           QStringLiteral("American Truck Simulator")}));
}

// Both folders end in "Steam" and so read alike; only the value can tell which one was picked.
TEST(PickerRowsTest, BottlesWithTheSameNameStayDistinctChoices) {
    const QVariantList rows = PickerRows::bottlePickerItems(
        {QStringLiteral("/home/a/Bottles/Steam"), QStringLiteral("/mnt/b/Steam")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(texts(rows), (QStringList{QStringLiteral("Steam"), QStringLiteral("Steam")}));
    EXPECT_NE(rows[0].toMap().value(QStringLiteral("value")),
              rows[1].toMap().value(QStringLiteral("value")));
}

} // namespace
} // namespace hn
