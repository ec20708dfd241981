/*
 * Builds the maps a view shows from the environment checks, and merges a new list with the one on
 * screen so that unchanged rows keep their ids.
 */
#include "ui/viewmodels/CheckRows.h"

#include "ui/viewmodels/LauncherStyle.h"

#include <QUuid>
#include <QVariantMap>

namespace hn::CheckRows {

QVariantList of(const QList<EnvironmentCheck>& checks, const QString& missingSymbol) {
    QVariantList rows;
    for (const EnvironmentCheck& check : checks) {
        rows << QVariantMap{
            {QStringLiteral("id"), check.id().toString(QUuid::WithoutBraces)},
            {QStringLiteral("title"), check.title()},
            {QStringLiteral("detail"), check.detail()},
            {QStringLiteral("ok"), check.ok()},
            {QStringLiteral("symbol"),
             check.ok() ? QStringLiteral("checkmark.circle.fill") : missingSymbol},
            {QStringLiteral("color"), check.ok() ? LauncherStyle::green() : LauncherStyle::amber()},
        };
    }
    return rows;
}

QVariantList keepingShown(const QVariantList& shown, QVariantList now) {
    const QString id = QStringLiteral("id");
    // Rows are paired by position, so a check that moved counts as changed, and rows past the end
    // of `shown` stay as made. The id is left out of the comparison because it would make equal
    // rows differ.
    for (qsizetype row = 0; row < now.size() && row < shown.size(); ++row) {
        QVariantMap before = shown[row].toMap();
        before.remove(id);
        QVariantMap after = now[row].toMap();
        after.remove(id);
        if (before == after)
            now[row] = shown[row];
    }
    return now;
}

} // namespace hn::CheckRows
