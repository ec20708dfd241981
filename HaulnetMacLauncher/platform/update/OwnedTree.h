#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <optional>

// The folder trees the user's own runs made beside the bundle, where the folder above may be
// reached by others too. Everything goes through descriptors: each folder is opened without
// following a link and entered only when it is the user's, each entry listed and removed by its
// name within the folder already open. A link is removed, never followed, and an entry that
// someone swaps for a link on the way is refused, not emptied.
namespace hn::OwnedTree {

// Removes the folder at `path` and everything in it; false when something stayed (the path
// is no folder of the user's, or an entry could not be removed).
bool remove(const QString& path);

// The names of the user's own folders in `folder` (a link is none). Nothing when an account
// other than the user may change `folder`: what is listed there could be swapped before it is
// used. A group of the user's own, named after the user and listing nobody, as systems with a
// group per user make it, is the user alone; a group many accounts start in is not.
std::optional<QStringList> folders(const QString& folder);

// Whether the group named `groupName` with the listed `members` is the user's own group, as
// systems with a group per user make it: named after the user, and listing nobody.
bool isGroupOfTheUserAlone(const QByteArray& groupName, const QByteArrayList& members,
                           const QByteArray& userName);

} // namespace hn::OwnedTree
