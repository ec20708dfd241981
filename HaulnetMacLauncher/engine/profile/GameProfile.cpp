/*
 * Checks one game's settings, turns them into command-line arguments and converts them to and from
 * JSON. Reading and checking are separate steps: fromJson looks only at presence and type, so its
 * result can still hold an unknown size or a relative path until valid() has been asked.
 */
#include "engine/profile/GameProfile.h"

#include <QJsonValue>

namespace hn {
namespace {

constexpr qsizetype maximumPathBytes = 4096;

bool isControlOrFormat(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isAcceptablePath(const QString& path) {
    if (path.isEmpty())
        return true;
    // The limit counts UTF-8 bytes, not characters: a slash and 2000 letters "é" make 4001 bytes
    // and pass, a slash and 2048 of them make 4097 and fail.
    if (!path.startsWith(QLatin1Char('/')) || path.toUtf8().size() > maximumPathBytes)
        return false;
    // UTF-32 joins surrogate pairs, so a format character above U+FFFF is judged by its own
    // category and not as two surrogates.
    for (char32_t c : path.toStdU32String()) {
        if (isControlOrFormat(c))
            return false;
    }
    return true;
}

std::optional<QString> stringMember(const QJsonObject& object, const char* key) {
    // A missing key yields an undefined value, which is not a string either, so absence and a
    // wrong type both end as nothing.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<bool> boolMember(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

} // namespace

const QStringList& GameProfile::sizes() {
    static const QStringList list = {QStringLiteral("1280x720"), QStringLiteral("1600x900"),
                                     QStringLiteral("1920x1080"), QStringLiteral("2560x1440")};
    return list;
}

bool GameProfile::valid() const {
    return sizes().contains(desktopSize) && isAcceptablePath(bottle) && isAcceptablePath(directory);
}

QStringList GameProfile::arguments() const {
    // The game options stay one list element, space included, such as "--game-options=-nointro
    // -64bit"; split at the space, "-64bit" would become an argument of its own.
    return {QStringLiteral("--wine-desktop"), desktopSize,
            QStringLiteral("--game-options=") +
                (skipIntro ? QStringLiteral("-nointro -64bit") : QStringLiteral("-64bit"))};
}

QJsonObject GameProfile::toJson() const {
    return QJsonObject{{"bottle", bottle},       {"directory", directory},
                       {"skipIntro", skipIntro}, {"desktopSize", desktopSize},
                       {"hide", hide},           {"restore", restore}};
}

std::optional<GameProfile> GameProfile::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto bottle = stringMember(object, "bottle");
    const auto directory = stringMember(object, "directory");
    const auto skipIntro = boolMember(object, "skipIntro");
    const auto desktopSize = stringMember(object, "desktopSize");
    const auto hide = boolMember(object, "hide");
    const auto restore = boolMember(object, "restore");
    // These tests ask for presence, not truth: a stored false or an empty path passes.
    if (!bottle || !directory || !skipIntro || !desktopSize || !hide || !restore)
        return std::nullopt;
    return GameProfile{*bottle, *directory, *skipIntro, *desktopSize, *hide, *restore};
}

} // namespace hn
