#pragma once

#include "engine/core/GameKind.h"
#include "engine/profile/GameProfile.h"

#include <QString>
#include <optional>

namespace hn {

// Where a game's Windows executable is expected, for the installed mark of
// its card. The selected game follows the live game folder; the other one its
// stored profile, else the default Steam library of its bottle.
struct GameInstallation {
    GameKind game = GameKind::ets2;
    GameKind selectedGame = GameKind::ets2;
    std::optional<GameProfile> profile; // the game's stored profile
    QString selectedBottlePath;
    QString liveGameDirectory; // the model's game folder (of the selected game)

    QString bottleFolder() const;
    // Empty when there is no folder to look in.
    QString gameFolder() const;
    QString executablePath() const;
    // Whether something exists at the executable's path. An empty folder is
    // never installed: a relative path would be looked up in whatever folder
    // the program happens to run in.
    bool isInstalled() const;
};

} // namespace hn
