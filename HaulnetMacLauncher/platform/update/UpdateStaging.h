#pragma once

#include "platform/core/Updater.h"
#include "platform/update/UpdateArchive.h"

#include <QString>

namespace hn {

class Bundle;

// The fresh folder beside the running bundle that holds one update: the downloaded archive and
// the folder it unpacks into. Beside, so that the new bundle reaches the running one's place by
// a rename within one file system.
class UpdateStaging {
public:
    // Makes the folder (mode 0700, a new name). Throws std::runtime_error when the running
    // bundle's folder is not writable.
    static UpdateStaging create(const QString& runningBundle);
    // How the names of such folders begin (".<bundle name>.update-").
    static QString folderPrefix(const QString& runningBundle);

    QString folder() const { return m_folder; }
    QString archivePath() const { return m_folder + QStringLiteral("/update.archive"); }
    QString unpackedPath() const { return m_folder + QStringLiteral("/unpacked"); }

    // Verifies the downloaded archive against `publicKey` before anything is unpacked, unpacks
    // it, and checks the bundle in it against `running`. Returns the new bundle's path. Blocks:
    // run it off the main thread. Throws the failing step's error.
    QString prepare(const UpdateItem& item, const QString& publicKey, const Bundle& running,
                    const UpdateArchive::Limits& limits) const;

    // Removes the folder with what is left in it.
    void remove() const;

private:
    explicit UpdateStaging(QString folder) : m_folder(std::move(folder)) {}

    QString m_folder;
};

} // namespace hn
