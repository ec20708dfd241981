/*
 * Works out a game's folder and executable path from plain values, touching the disk only in
 * isInstalled().
 */
#include "ui/viewmodels/games/GameInstallation.h"

#include "engine/bottle/BottleLayout.h"

#include <QFileInfo>

namespace hn {

QString GameInstallation::bottleFolder() const {
    if (profile && !profile->bottle.isEmpty())
        return profile->bottle;
    return selectedBottlePath;
}

QString GameInstallation::gameFolder() const {
    // Returned even when empty: the selected game never falls back to its stored profile or the
    // automatic folder.
    if (game == selectedGame)
        return liveGameDirectory;
    if (profile && !profile->directory.isEmpty())
        return profile->directory;
    return BottleLayout::automaticGameDirectory(bottleFolder(), game);
}

QString GameInstallation::executablePath() const {
    return BottleLayout::gameExecutable(gameFolder(), game);
}

bool GameInstallation::isInstalled() const {
    const QString path = executablePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace hn
