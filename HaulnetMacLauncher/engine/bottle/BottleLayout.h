#pragma once

#include "engine/core/GameKind.h"

#include <QString>

namespace hn::BottleLayout {

// The file that marks a folder as a CrossOver bottle.
inline const QString configurationFileName = QStringLiteral("cxbottle.conf");
inline const QString steamRelativePath =
    QStringLiteral("drive_c/Program Files (x86)/Steam/steam.exe");
inline const QString steamGamesRelativePath =
    QStringLiteral("drive_c/Program Files (x86)/Steam/steamapps/common");
inline const QString gameBinariesRelativePath = QStringLiteral("bin/win_x64");

// `relative` below `base`, or "" when `base` is "": a path that depends on a
// bottle or a game folder that is not chosen must not fall back to the
// working folder.
QString joined(const QString& base, const QString& relative);

// `path` without its trailing slashes; the root "/" stays as it is.
QString withoutTrailingSlashes(QString path);

QString configurationFile(const QString& bottle);
QString steamExecutable(const QString& bottle);
// "<bottle>/drive_c/.../steamapps/common/<game's full name>"; not checked on disk.
QString automaticGameDirectory(const QString& bottle, GameKind game);
QString gameExecutable(const QString& gameDirectory, GameKind game);

} // namespace hn::BottleLayout
