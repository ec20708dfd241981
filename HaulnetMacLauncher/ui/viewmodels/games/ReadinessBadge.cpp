/*
 * Folds the environment checks into the four badges of the readiness strip and gives each its
 * symbol, colour and spoken name.
 */
#include "ui/viewmodels/games/ReadinessBadge.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/LauncherStyle.h"

namespace hn {

QString ReadinessBadge::symbol() const {
    return ok ? QStringLiteral("checkmark.circle.fill")
              : QStringLiteral("exclamationmark.circle.fill");
}

QString ReadinessBadge::accessibleName() const {
    return L(QStringLiteral("%@: %@"), title,
             ok ? L(QStringLiteral("rendben")) : L(QStringLiteral("beállítás szükséges")));
}

QVariantMap ReadinessBadge::toMap() const {
    return {
        {QStringLiteral("title"), title},
        {QStringLiteral("ok"), ok},
        {QStringLiteral("symbol"), symbol()},
        {QStringLiteral("color"), ok ? LauncherStyle::green() : LauncherStyle::amber()},
        {QStringLiteral("accessibleName"), accessibleName()},
    };
}

// Rows are taken by position, so the order of the checks is part of the contract. With three rows,
// all ok, CrossOver and Steam are ok, while the game and Haulnet badges are not, because rows 3
// and 4 do not exist. An empty list makes all four not ok.
QList<ReadinessBadge> ReadinessBadge::strip(const QList<EnvironmentCheck>& checks) {
    const auto ok = [&checks](qsizetype row) { return row < checks.size() && checks[row].ok(); };
    return {
        {QStringLiteral("CrossOver"), ok(0) && ok(1)},
        {QStringLiteral("Steam"), ok(2)},
        {L(QStringLiteral("Játék")), ok(3)},
        {QStringLiteral("Haulnet"), ok(4)},
    };
}

} // namespace hn
