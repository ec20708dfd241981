/*
 * Decodes the service's answer into one pattern per game, or throws with a kind and a message
 * naming the cause. parse goes from cheap to specific: size, JSON form, presence of both texts,
 * then the form of each pattern. A SupportedVersions that parse returns therefore holds only
 * patterns that supportedParts accepts.
 */
#include "engine/compat/SupportedVersions.h"

#include "engine/compat/GameVersion.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hn {
namespace {

using Kind = SupportedVersionsError::Kind;

QString requiredString(const QJsonObject& object, const char* member) {
    const QJsonValue value = object.value(QLatin1String(member));
    // A missing member yields an undefined value, so absence and a wrong type are refused alike.
    if (!value.isString())
        throw SupportedVersionsError(Kind::notDecodable,
                                     std::string("the supported-versions answer has no text \"") +
                                         member + "\"");
    return value.toString();
}

void requireValidPattern(const QString& pattern, const char* game) {
    // Only the verdict is used; the pattern stays as the service sent it, including a trailing
    // "s".
    if (!GameVersion::supportedParts(pattern))
        throw SupportedVersionsError(Kind::invalidPattern,
                                     std::string("the supported-versions answer carries a "
                                                 "malformed version pattern for ") +
                                         game + ": \"" + pattern.toStdString() + "\"");
}

} // namespace

SupportedVersions SupportedVersions::parse(QByteArrayView body) {
    // 99,999 bytes pass and 100,000 do not, which is why the message subtracts one.
    if (body.size() >= maximumBodyBytes)
        throw SupportedVersionsError(Kind::tooLarge,
                                     "the supported-versions answer is " +
                                         std::to_string(body.size()) + " bytes, more than " +
                                         std::to_string(maximumBodyBytes - 1) + " allowed");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw SupportedVersionsError(Kind::notDecodable,
                                     "the supported-versions answer is no JSON object: " +
                                         error.errorString().toStdString());
    const QJsonObject object = document.object();
    SupportedVersions versions{requiredString(object, "supported_game_version"),
                               requiredString(object, "supported_ats_game_version")};
    requireValidPattern(versions.ets2, "Euro Truck Simulator 2");
    requireValidPattern(versions.ats, "American Truck Simulator");
    return versions;
}

} // namespace hn
