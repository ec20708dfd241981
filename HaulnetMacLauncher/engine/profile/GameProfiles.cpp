/*
 * Holds the games' profiles in a map that mirrors one JSON value in the defaults store. The
 * constructor fills the map from that value, and save changes one entry and then rewrites the
 * whole value from the map. An entry refused while loading therefore disappears from the store at
 * the next save.
 */
#include "engine/profile/GameProfiles.h"

#include "platform/core/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hn {
namespace {

// Every profile of the stored object, or none at all when any one of them
// does not decode.
QMap<QString, GameProfile> decodeAll(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return {};
    QMap<QString, GameProfile> decoded;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto profile = GameProfile::fromJson(it.value());
        if (!profile)
            return {};
        decoded.insert(it.key(), *profile);
    }
    return decoded;
}

} // namespace

const QString GameProfiles::defaultsKey = QStringLiteral("gameProfiles.v1");

GameProfiles::GameProfiles() : GameProfiles(UserDefaults::standard()) {}

// The store is kept by reference, so it must outlive this object.
GameProfiles::GameProfiles(UserDefaults& defaults) : m_defaults(defaults) {
    const auto data = m_defaults.dataValue(defaultsKey);
    if (!data)
        return;
    const QMap<QString, GameProfile> decoded = decodeAll(*data);
    for (auto it = decoded.begin(); it != decoded.end(); ++it) {
        // Refusal here is per entry, unlike a decoding failure: a profile with an unknown game
        // name or an invalid size is skipped and the others still load.
        if (GameKinds::fromRawValue(it.key()) && it.value().valid())
            m_values.insert(it.key(), it.value());
    }
}

std::optional<GameProfile> GameProfiles::profile(GameKind game) const {
    const auto it = m_values.constFind(GameKinds::rawValue(game));
    return it == m_values.constEnd() ? std::nullopt : std::optional(*it);
}

void GameProfiles::save(const GameProfile& profile, GameKind game) {
    if (!profile.valid())
        return;
    m_values.insert(GameKinds::rawValue(game), profile);
    QJsonObject object;
    // All games share one stored value, so writing only the changed profile would erase the rest.
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    m_defaults.setValue(defaultsKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace hn
