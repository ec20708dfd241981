#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace hn {

// The settings the launcher keeps per game: bottle, game folder, intro and
// Wine desktop size, and the two window options.
struct GameProfile {
    QString bottle;    // absolute path of the bottle folder; empty: none chosen
    QString directory; // absolute path of a hand-chosen game folder; empty: automatic
    bool skipIntro = true;
    QString desktopSize = QStringLiteral("1920x1080");
    bool hide = false;
    bool restore = true;

    bool operator==(const GameProfile&) const = default;

    // The only desktop sizes a profile may hold, in the picker's order.
    static const QStringList& sizes();

    // A known desktop size, and paths that are empty or absolute, at most
    // 4096 bytes of UTF-8 and free of control and format characters.
    bool valid() const;

    // The desktop and game-option arguments of haulnet-cli.
    QStringList arguments() const;

    // All six members; reading needs every one with the right type.
    QJsonObject toJson() const;
    static std::optional<GameProfile> fromJson(const QJsonValue& value);
};

} // namespace hn
