#pragma once

#include "engine/bottle/EnvironmentCheck.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace hn {

// One badge of the games page's readiness strip. The five readiness rows
// fold into four badges: CrossOver needs both its Wine and a bottle.
struct ReadinessBadge {
    QString title; // shown as is
    bool ok = false;

    QString symbol() const;
    QString accessibleName() const;
    QVariantMap toMap() const;

    // The four badges, left to right. A row that is missing counts as not ok.
    static QList<ReadinessBadge> strip(const QList<EnvironmentCheck>& checks);
};

} // namespace hn
