#pragma once

#include "engine/core/GameKind.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace hn {

class Bundle;

// One game's selection card: its texts, marks and tint from whether it is
// the selected game and whether its Windows edition is installed.
struct GameCard {
    GameKind game = GameKind::ets2;
    bool selected = false;
    bool installed = false;
    QUrl artworkUrl; // artwork(game, ...) of the bundle the card is shown from

    // The colour of the card's glow and gradient.
    static QColor tint(GameKind game);
    // The bundle picture of the game ("ETS2.png", "ATS.png" under artwork/),
    // or an empty URL when it is missing, for the truck symbol instead.
    static QUrl artwork(GameKind game, const Bundle& bundle);

    QString regionTag() const;
    QString selectionSymbol() const;
    QString installText() const;
    QString selectionText() const;
    QString accessibleValue() const;
    QString accessibleHint() const;

    QVariantMap toMap() const;
};

} // namespace hn
