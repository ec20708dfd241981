#pragma once

#include "engine/compat/CompatibilityResult.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

namespace hn {

// The one-line result of the game-version check: a shield, the state's text
// and the two versions, green only when they are compatible.
struct CompatibilityBadge {
    QString symbol;
    QString text;
    QString versions;
    QColor color;

    static CompatibilityBadge of(const CompatibilityResult& result);

    QVariantMap toMap() const;
};

} // namespace hn
