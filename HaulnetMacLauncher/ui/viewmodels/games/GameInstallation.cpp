#include "ui/viewmodels/games/GameInstallation.h"

#include <QDir>
#include <QFileInfo>

namespace hn {
namespace {

QString join(const QString& folder, const QString& relative) {
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

} // namespace

QString GameInstallation::bottleFolder() const {
    if (profile && !profile->bottle.isEmpty())
        return profile->bottle;
    return selectedBottlePath;
}

QString GameInstallation::gameFolder() const {
    if (game == selectedGame)
        return liveGameDirectory;
    if (profile && !profile->directory.isEmpty())
        return profile->directory;
    const QString bottle = bottleFolder();
    if (bottle.isEmpty())
        return {};
    return join(bottle, QStringLiteral("drive_c/Program Files (x86)/Steam/steamapps/common/") +
                            GameKinds::rawValue(game));
}

QString GameInstallation::executablePath() const {
    const QString folder = gameFolder();
    if (folder.isEmpty())
        return {};
    return join(folder, QStringLiteral("bin/win_x64/") + GameKinds::executable(game));
}

bool GameInstallation::isInstalled() const {
    const QString path = executablePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace hn
