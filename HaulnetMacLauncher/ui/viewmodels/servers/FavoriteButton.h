#pragma once

#include <QString>

namespace hn {

// The star that adds a server to the favourites or takes it out: filled
// while the server is a favourite. Its hint and accessible name say what a
// press does, with the server's name.
namespace FavoriteButton {

QString symbol(bool favorite);
QString hint(bool favorite, const QString& serverName);

} // namespace FavoriteButton
} // namespace hn
