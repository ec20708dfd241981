/*
 * Converts single values between Qt types and the JSON forms used in the stored records. Each
 * reader checks the JSON type and the range before it converts and gives none on a mismatch, so
 * callers can refuse a damaged record.
 */
#include "engine/session/RecordJson.h"

#include <cmath>

namespace hn::RecordJson {
namespace {

constexpr qint64 referenceDateMSecs = 978'307'200'000; // 2001-01-01 00:00:00 UTC
// Dates beyond this many seconds from the reference are no real record and
// would overflow the conversion.
constexpr double maximumDateSeconds = 1e11;
// Just below 2^53, about 9.007e15, up to which a double holds every whole number.
constexpr double maximumInteger = 9.0e15; // exactly representable in a JSON number

// Checked by hand because QUuid::fromString also takes other spellings, such as one in braces, and
// answers bad text with a null UUID instead of an error.
bool hasUuidShape(const QString& text) {
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const QChar c = text[i];
        if (hyphen ? c != QLatin1Char('-') : !std::isxdigit(c.toLatin1()) || c.unicode() > 0x7F)
            return false;
    }
    return true;
}

} // namespace

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuid(const QJsonValue& value) {
    if (!value.isString() || !hasUuidShape(value.toString()))
        return std::nullopt;
    return QUuid::fromString(value.toString());
}

double dateSeconds(const QDateTime& date) {
    // Milliseconds survive as the fraction: 1,500 ms after the reference gives 1.5.
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

std::optional<QDateTime> date(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || std::fabs(seconds) > maximumDateSeconds)
        return std::nullopt;
    // Rounding, not truncating, restores the exact millisecond when the stored fraction is
    // slightly off: 1.5 becomes 1,500, plus the reference 978,307,201,500.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceDateMSecs,
                                          Qt::UTC);
}

std::optional<QString> text(const QJsonValue& value) {
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<qint64> integer(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 3.0 passes and 2.5 does not; an infinity equals its own truncation and is stopped by the
    // range test.
    if (std::trunc(number) != number || std::fabs(number) > maximumInteger)
        return std::nullopt;
    return value.toInteger();
}

} // namespace hn::RecordJson
