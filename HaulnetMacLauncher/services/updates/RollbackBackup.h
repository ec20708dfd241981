#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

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
// user how to restore, and the update page shows where they are. An update
// session looks for an equal backup of the running build before it makes one.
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
// types, modes, link targets and contents) before the note is written. The
// backup is made in "<root>/.<UUID>.partial" and renamed to its UUID once its
// note is written, so a backup ended half-way never looks like one; the next
// start removes what it left (removePartial).
// Throws RollbackBackupError: corruptFile when the bundle's folder does not
// end in ".app" (nothing is created) or the copy differs; fileSystem for
// every other failure. After a failure the backup folder is gone again; a
// root made on the way stays.
QString save(const Bundle& bundle, const QString& root);
QString save(const Bundle& bundle);

// Removes the backups under `root` that never finished: ".<UUID>.partial" folders of this
// user (a link or anything else of that name stays), except those this process is making
// now. The number removed. Blocking; the launcher runs it once at its start.
int removePartial(const QString& root);

// An earlier backup of the same build under `root`, to stand for this run's:
// one whose copy's Info.plist has the bundle's identifier, short version and
// build number, whose RESTORE.txt was written, and whose copy still compares
// equal with `bundle` as save() compares a new copy; a partial folder never counts. Returns the
// path of its application copy. Reads only and never throws; a backup that cannot be read or
// differs is passed over (and kept). Blocking, like save().
std::optional<QString> findEqual(const Bundle& bundle, const QString& root);

// The backup an update session may roll back to: an equal earlier one
// (findEqual), else a new one (save), so runs of the same build share one
// copy instead of filling the disk. Throws as save() does.
QString forSession(const Bundle& bundle, const QString& root);

} // namespace RollbackBackup
} // namespace hn
