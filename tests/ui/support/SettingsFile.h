#pragma once

#include "engine/profile/GameProfile.h"
#include "ui/viewmodels/settings/SettingsTransferView.h"

#include <QFile>
#include <QString>

namespace hn::test {

// Writes a settings file at `path` for the import, as an export makes it:
// English, Euro Truck Simulator 2 chosen, its profile `ets2` and a default
// profile for American Truck Simulator. Gives back `path`, or an empty text
// when the file could not be written.
inline QString writeSettingsFile(const QString& path, const GameProfile& ets2) {
    SettingsTransfer record;
    record.language = QStringLiteral("en");
    record.game = QStringLiteral("Euro Truck Simulator 2");
    record.profiles = {{QStringLiteral("Euro Truck Simulator 2"), ets2},
                       {QStringLiteral("American Truck Simulator"), GameProfile()}};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(SettingsTransferView::exportBytes(record)) < 0)
        return {};
    return path;
}

} // namespace hn::test
