/*
 * Picks the star's symbol and hint from one flag: the symbol shows the present state, the hint
 * names the opposite action.
 */
#include "ui/viewmodels/servers/FavoriteButton.h"

#include "engine/l10n/L.h"

namespace hn::FavoriteButton {

QString symbol(bool favorite) {
    return favorite ? QStringLiteral("star.fill") : QStringLiteral("star");
}

QString hint(bool favorite, const QString& serverName) {
    return favorite ? L(QStringLiteral("favorites.remove"), serverName)
                    : L(QStringLiteral("favorites.add"), serverName);
}

} // namespace hn::FavoriteButton
