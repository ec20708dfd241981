#pragma once

#include <QString>
#include <array>
#include <optional>

namespace hn {

// The two games the launcher supports. The raw value (the full game name) is
// what the rest of the system stores and shows: the "game" user default, the
// profile key, the game's folder name, the session label.
enum class GameKind { ets2, ats };

namespace GameKinds {

const std::array<GameKind, 2>& allCases();
QString rawValue(GameKind game);
inline QString id(GameKind game) {
    return rawValue(game);
}
// Exact, case-sensitive match of the full name; anything else gives nothing.
std::optional<GameKind> fromRawValue(const QString& text);
// The game argument of haulnet-cli's start command.
QString cliName(GameKind game);
// The game program's file name in "bin/win_x64" of the game folder.
QString executable(GameKind game);

} // namespace GameKinds
} // namespace hn
