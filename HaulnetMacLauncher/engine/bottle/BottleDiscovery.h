#pragma once

#include "engine/bottle/Bottle.h"

#include <QList>
#include <QString>

namespace hn::BottleDiscovery {

// Every folder below `bottlesFolder`, at any depth, that holds a
// "cxbottle.conf", in walk order. Hidden entries and package contents are
// skipped, no symbolic link is followed (every Wine prefix links
// "dosdevices/z:" to "/"), and the entries of each folder are read in sorted
// order, so the result never depends on the file system. Unreadable folders
// are passed over; a missing `bottlesFolder` gives an empty list.
QList<Bottle> walk(const QString& bottlesFolder);

// Bottles with Windows Steam first, then by name (localized, case-insensitive);
// a stable sort, so equal names keep their walk order.
QList<Bottle> sorted(QList<Bottle> bottles);

// walk, then sorted.
QList<Bottle> find(const QString& bottlesFolder);

// The bottle to select after a scan: `saved` when it is among `bottles`, else
// the first with Windows Steam, else the first; "" for no bottles.
QString selection(const QList<Bottle>& bottles, const QString& saved);

} // namespace hn::BottleDiscovery
