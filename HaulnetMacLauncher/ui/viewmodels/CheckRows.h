#pragma once

#include "engine/bottle/EnvironmentCheck.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace hn {

// The readiness rows as the settings page and the setup show them: one map
// per check, in the model's order, with its id, title and detail as they
// stand, its ok flag, and its mark (the filled check in green when ok, else
// `missingSymbol` in amber).
namespace CheckRows {

QVariantList of(const QList<EnvironmentCheck>& checks, const QString& missingSymbol);

// `now`, where each row that shows what the row at its place in `shown` shows is that row,
// with its id: every evaluation of the checks draws new ids, and a list of new rows that
// say the same would have the view make them all again.
QVariantList keepingShown(const QVariantList& shown, QVariantList now);

} // namespace CheckRows
} // namespace hn
