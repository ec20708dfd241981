#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace hn {

class Bundle;
struct PlatformPaths;

// A rollback copy of the running application before anything is updated:
//
//   <root>/<new UUID>/            0700
//   <root>/<new UUID>/<app copy>  the whole bundle, checked against the original
//   <root>/<new UUID>/RESTORE.txt how to put it back by hand
//
// The program never restores, lists or prunes backups; the note tells the
// user how to restore, and the update page shows where they are.
namespace RollbackBackup {

// "<Application Support>/Haulnet Mac Launcher/Backups/<bundle identifier or
// "unknown">". Reading it creates nothing.
QString directory(const PlatformPaths& paths, const Bundle& bundle);
// Of the current platform paths and the main bundle.
QString directory();

// The copy's name: "Haulnet Launcher Preview.app" for a bundle whose
// identifier ends with ".preview", else the bundle folder's own name.
QString copyName(const Bundle& bundle);

// The four lines of RESTORE.txt: version, build, the time in UTC, and how to restore.
QByteArray restoreNote(const QVariantMap& info, const QDateTime& created);

// Makes one backup of `bundle` under `root` (created with its missing
// folders, 0700) and returns the path of the application copy. Blocking: it
// copies the whole bundle and compares the copy with the original (file
// types, modes, link targets and contents) before the note is written.
// Throws RollbackBackupError: corruptFile when the bundle's folder does not
// end in ".app" (nothing is created) or the copy differs; fileSystem for
// every other failure. After a failure the backup folder is gone again; a
// root made on the way stays.
QString save(const Bundle& bundle, const QString& root);
QString save(const Bundle& bundle);

} // namespace RollbackBackup
} // namespace hn
