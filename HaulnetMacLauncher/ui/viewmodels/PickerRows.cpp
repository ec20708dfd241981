/*
 * Builds the pickers' rows as maps and reads them back by value or position. Every row comes from
 * pickerItemRow, whose "value" key is the one indexOfValue and valueAt look up, so the key must
 * change in all three together.
 */
#include "ui/viewmodels/PickerRows.h"

#include "engine/core/GameKind.h"
#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L.h"

#include <QFileInfo>

namespace hn {

QVariantMap PickerRows::pickerItemRow(const QVariant& value, const QString& text) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
}

QVariantList PickerRows::languagePickerItems() {
    QVariantList rows;
    for (AppLanguage language : AppLanguages::allCases())
        rows << pickerItemRow(AppLanguages::rawValue(language), AppLanguages::nativeName(language));
    return rows;
}

QVariantList PickerRows::gamePickerItems() {
    QVariantList rows;
    for (GameKind game : GameKinds::allCases())
        rows << pickerItemRow(GameKinds::rawValue(game), GameKinds::rawValue(game));
    return rows;
}

// Only the last path component is shown: "/a/Games" and "/b/Games" both read "Games" but keep
// different values. A path ending in a slash would give an empty text.
QVariantMap PickerRows::bottlePickerRow(const QString& bottlePath) {
    return pickerItemRow(bottlePath, QFileInfo(bottlePath).fileName());
}

QVariantList PickerRows::bottlePickerItems(const QStringList& bottlePaths) {
    QVariantList rows;
    for (const QString& path : bottlePaths)
        rows << bottlePickerRow(path);
    return rows;
}

QVariantList PickerRows::bottlePickerOptions(const QStringList& bottlePaths) {
    if (bottlePaths.isEmpty())
        return {pickerItemRow(QString(), L(QStringLiteral("Nincs palack")))};
    // Rows keep the order of the given paths, duplicates included.
    return bottlePickerItems(bottlePaths);
}

QString PickerRows::bottleRefusal(const QString& refusedPath) {
    if (refusedPath.isEmpty())
        return {};
    // The message receives the folder's name, not its whole path.
    return L(QStringLiteral("bottle.refused"), QFileInfo(refusedPath).fileName());
}

int PickerRows::indexOfValue(const QVariantList& rows, const QVariant& value) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The first match wins when several rows hold the same value.
        if (rows[i].toMap().value(QStringLiteral("value")) == value)
            return int(i);
    }
    return -1;
}

std::optional<QVariant> PickerRows::valueAt(const QVariantList& rows, int index) {
    // Checked first, so the -1 from indexOfValue comes back as nothing rather than as an empty
    // value.
    if (index < 0 || index >= rows.size())
        return std::nullopt;
    return rows[index].toMap().value(QStringLiteral("value"));
}

} // namespace hn
