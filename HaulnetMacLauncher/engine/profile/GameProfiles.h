#pragma once

#include "engine/core/GameKind.h"
#include "engine/profile/GameProfile.h"

#include <QMap>
#include <QString>

namespace hn {

class UserDefaults;

// The stored profile of each game, under "gameProfiles.v1" as one JSON
// object keyed by the game's full name. Only valid profiles of known games
// get in; stored data that does not decode is left alone until the next save
// overwrites it.
class GameProfiles {
public:
    explicit GameProfiles(UserDefaults& defaults);
    GameProfiles(); // the standard store

    // Game name (the GameKind raw value) to profile.
    const QMap<QString, GameProfile>& values() const { return m_values; }
    std::optional<GameProfile> profile(GameKind game) const;

    // Stores a valid profile for `game`; an invalid one is ignored.
    void save(const GameProfile& profile, GameKind game);

    static const QString defaultsKey;

private:
    UserDefaults& m_defaults;
    QMap<QString, GameProfile> m_values;
};

} // namespace hn
