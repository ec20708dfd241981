/*
 * Maps each game to its fixed texts and back from the full name. The switches have no default, so
 * a compiler can warn when a new game lacks a case; an unlisted value yields a null string.
 */
#include "engine/core/GameKind.h"

namespace hn::GameKinds {

const std::array<GameKind, 2>& allCases() {
    // Static storage keeps the returned reference valid after the call.
    static constexpr std::array<GameKind, 2> cases{GameKind::ets2, GameKind::ats};
    return cases;
}

QString rawValue(GameKind game) {
    switch (game) {
    case GameKind::ets2:
        return QStringLiteral("Euro Truck Simulator 2");
    case GameKind::ats:
        return QStringLiteral("American Truck Simulator");
    }
    return {};
}

std::optional<GameKind> fromRawValue(const QString& text) {
    // A game left out of allCases would not be recognised here.
    for (GameKind game : allCases())
        if (rawValue(game) == text)
            return game;
    return std::nullopt;
}

QString cliName(GameKind game) {
    switch (game) {
    case GameKind::ets2:
        return QStringLiteral("zelvor");
    case GameKind::ats:
        return QStringLiteral("dravik");
    }
    return {};
}

QString executable(GameKind game) {
    switch (game) {
    case GameKind::ets2:
        return QStringLiteral("eurotrucks2.exe");
    case GameKind::ats:
        return QStringLiteral("amtrucks.exe");
    }
    return {};
}

} // namespace hn::GameKinds
