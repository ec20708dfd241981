/*
 * Reads, checks and writes the record of an exported settings file. decode runs from cheap to
 * costly: size, JSON syntax, the type of each member, then the rules in validate(); the first
 * failure throws and no partly filled record gets out. A wrong shape is reported as malformed and
 * a broken rule as corrupt. Whether the named folders exist is left to missingPaths(), so a record
 * from another computer can decode and still have paths to report.
 */
#include "engine/profile/SettingsTransfer.h"

#include "engine/core/GameKind.h"
#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>

namespace hn {
namespace {

const char* describe(SettingsTransferErrorKind kind) {
    switch (kind) {
    case SettingsTransferErrorKind::tooLarge:
        return "the settings file is larger than 64000 bytes";
    case SettingsTransferErrorKind::malformed:
        return "the settings file is not a settings record";
    case SettingsTransferErrorKind::corrupt:
        return "the settings record breaks its rules";
    case SettingsTransferErrorKind::userCancelled:
        return "the launcher is busy; settings cannot be imported now";
    }
    return "settings transfer error";
}

// Being noreturn, this lets the helpers below dereference their optionals right after the check.
[[noreturn]] void fail(SettingsTransferErrorKind kind) {
    throw SettingsTransferError(kind);
}

// An integral JSON number within 64 bits; 1.0 counts, 1.5 and "1" do not.
std::optional<qint64> integerValue(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    // The smallest 64-bit integer serves as the "not integral" answer of toInteger, though it is
    // also a legal value.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 integer = value.toInteger(none);
    // When the marker comes back, the double settles which case it is. For 1.5 the double is 1.5,
    // not -2^63, so nothing is returned; for a real -9223372036854775808 both sides are equal and
    // the number is kept.
    if (integer == none && value.toDouble() != static_cast<double>(none))
        return std::nullopt;
    return integer;
}

qint64 requiredInteger(const QJsonObject& object, const char* key) {
    const auto value = integerValue(object.value(QLatin1String(key)));
    if (!value)
        fail(SettingsTransferErrorKind::malformed);
    return *value;
}

QString requiredString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        fail(SettingsTransferErrorKind::malformed);
    return value.toString();
}

QMap<QString, GameProfile> requiredProfiles(const QJsonObject& object) {
    const QJsonValue value = object.value(QLatin1String("profiles"));
    if (!value.isObject())
        fail(SettingsTransferErrorKind::malformed);
    QMap<QString, GameProfile> profiles;
    const QJsonObject members = value.toObject();
    // Keys are taken as they come; an unknown game name is caught later by validate() and so
    // counts as corrupt, not malformed.
    for (auto it = members.begin(); it != members.end(); ++it) {
        const auto profile = GameProfile::fromJson(it.value());
        if (!profile)
            fail(SettingsTransferErrorKind::malformed);
        profiles.insert(it.key(), *profile);
    }
    return profiles;
}

QList<qint64> requiredFavorites(const QJsonObject& object) {
    const QJsonValue value = object.value(QLatin1String("favorites"));
    if (!value.isArray())
        fail(SettingsTransferErrorKind::malformed);
    QList<qint64> favorites;
    for (const QJsonValue element : value.toArray()) {
        // One bad element refuses the whole list instead of being dropped, so an import never
        // loses favourites silently.
        const auto id = integerValue(element);
        if (!id)
            fail(SettingsTransferErrorKind::malformed);
        favorites.append(*id);
    }
    return favorites;
}

// An empty list and one of exactly 100 ids pass. Ids start at 1 and may not repeat: 5, 7, 5 fails
// at its third element.
bool favoritesAreValid(const QList<qint64>& favorites) {
    if (favorites.size() > SettingsTransfer::maximumFavorites)
        return false;
    QSet<qint64> seen;
    for (qint64 id : favorites) {
        if (id < 1 || seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

// Comparing whole lists demands exactly the known games: one missing and one extra name both fail.
bool profileKeysAreTheGames(const QMap<QString, GameProfile>& profiles) {
    QStringList games;
    for (GameKind game : GameKinds::allCases())
        games.append(GameKinds::rawValue(game));
    // The order of allCases() need not be alphabetical, while the map's keys are, so both sides
    // must be sorted before comparing.
    games.sort();
    return profiles.keys() == games; // QMap keys come sorted
}

bool exists(const QString& path) {
    // A link whose target is gone counts as missing.
    return QFileInfo::exists(path); // follows links
}

} // namespace

SettingsTransferError::SettingsTransferError(SettingsTransferErrorKind kind)
    : std::runtime_error(describe(kind)), m_kind(kind) {}

SettingsTransfer SettingsTransfer::decode(const QByteArray& data) {
    // Checked before parsing, so an oversized file costs no parse; exactly 64000 bytes still pass.
    if (data.size() > maximumBytes)
        fail(SettingsTransferErrorKind::tooLarge);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        fail(SettingsTransferErrorKind::malformed);
    const QJsonObject object = document.object();
    SettingsTransfer record;
    // Only the type matters at this point: a schema of "1" in quotes is malformed here, while the
    // number 2 gets through and is refused as corrupt by validate().
    record.schema = requiredInteger(object, "schema");
    record.language = requiredString(object, "language");
    record.game = requiredString(object, "game");
    record.profiles = requiredProfiles(object);
    record.favorites = requiredFavorites(object);
    record.validate();
    return record;
}

void SettingsTransfer::validate() const {
    // The chain stops at the first broken rule, and the error does not tell which one it was.
    const bool valid = schema == 1 && AppLanguages::fromRawValue(language).has_value() &&
                       GameKinds::fromRawValue(game).has_value() &&
                       profileKeysAreTheGames(profiles) &&
                       std::all_of(profiles.cbegin(), profiles.cend(),
                                   [](const GameProfile& profile) { return profile.valid(); }) &&
                       favoritesAreValid(favorites);
    if (!valid)
        fail(SettingsTransferErrorKind::corrupt);
}

QStringList SettingsTransfer::missingPaths() const {
    QStringList lines;
    for (GameKind game : GameKinds::allCases()) {
        const QString name = GameKinds::rawValue(game);
        const auto profile = profiles.constFind(name);
        // A record that was filled by hand and not validated may lack a game; it is skipped, not
        // reported.
        if (profile == profiles.cend())
            continue;
        // An empty path means that nothing was chosen, so it is not missing. The two checks are
        // independent, and one game can add two lines.
        if (!profile->bottle.isEmpty() &&
            !exists(QDir(profile->bottle).filePath(QStringLiteral("cxbottle.conf"))))
            lines.append(name + QStringLiteral(": ") + L(QStringLiteral("CrossOver-palack")));
        if (!profile->directory.isEmpty() &&
            !exists(QDir(profile->directory)
                        .filePath(QStringLiteral("bin/win_x64/") + GameKinds::executable(game))))
            lines.append(name + QStringLiteral(": ") + L(QStringLiteral("Játék mappája")));
    }
    return lines;
}

// Nothing is checked here: an invalid record is written as it stands, and decode would then refuse
// the result.
QJsonObject SettingsTransfer::toJson() const {
    QJsonObject profileObjects;
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it)
        profileObjects.insert(it.key(), it->toJson());
    QJsonArray ids;
    for (qint64 id : favorites)
        ids.append(id);
    return QJsonObject{{"schema", schema},
                       {"language", language},
                       {"game", game},
                       {"profiles", profileObjects},
                       {"favorites", ids}};
}

} // namespace hn
