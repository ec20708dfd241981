/*
 * Derives start-up and play time from one launch attempt's dates and converts the attempt to and
 * from its JSON record. Both durations go through one helper that rounds down and clamps at zero.
 * Reading is all or nothing: every member is parsed first, and one bad member refuses the whole
 * record.
 */
#include "engine/session/PlaySession.h"

#include "engine/session/RecordJson.h"

#include <algorithm>

namespace hn {
namespace {

std::optional<qint64> wholeSecondsBetween(const QDateTime& from, const QDateTime& to) {
    // Division drops the part second, so 2,999 ms gives 2. A clock set back between the two dates
    // gives a negative span, which becomes 0.
    return std::max<qint64>(0, from.msecsTo(to) / 1000);
}

// Absent when the member is missing or null; unreadable (the outer none)
// when it holds anything but a date.
std::optional<std::optional<QDateTime>> optionalDate(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::optional<QDateTime>();
    const auto date = RecordJson::date(value);
    if (!date)
        return std::nullopt;
    return std::optional<QDateTime>(*date);
}

} // namespace

std::optional<qint64> PlaySession::startupSeconds() const {
    if (!loaded)
        return std::nullopt;
    return wholeSecondsBetween(started, *loaded);
}

std::optional<qint64> PlaySession::playSeconds(const QDateTime& now) const {
    // An interrupted session's end is the time of the next launcher start, so counting up to it
    // would inflate the play time.
    if (stage == LaunchStage::interrupted || !loaded)
        return std::nullopt;
    return wholeSecondsBetween(*loaded, ended.value_or(now));
}

QJsonObject PlaySession::toJson() const {
    QJsonObject object{{"id", RecordJson::uuidText(id)},
                       {"game", game},
                       {"started", RecordJson::dateSeconds(started)},
                       {"stage", LaunchStages::rawValue(stage)},
                       {"retries", retries},
                       {"errors", errors}};
    // An unset date is left out rather than written as null; optionalDate reads both as no date.
    if (loaded)
        object.insert("loaded", RecordJson::dateSeconds(*loaded));
    if (ended)
        object.insert("ended", RecordJson::dateSeconds(*ended));
    return object;
}

std::optional<PlaySession> PlaySession::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = RecordJson::uuid(object.value("id"));
    const auto game = RecordJson::text(object.value("game"));
    const auto started = RecordJson::date(object.value("started"));
    const auto loaded = optionalDate(object, "loaded");
    const auto ended = optionalDate(object, "ended");
    const auto stageText = RecordJson::text(object.value("stage"));
    const auto stage = stageText ? LaunchStages::fromRawValue(*stageText) : std::nullopt;
    const auto retries = RecordJson::integer(object.value("retries"));
    const auto errors = RecordJson::integer(object.value("errors"));
    // For loaded and ended this tests the outer optional: an absent date passes, an unreadable one
    // refuses the record.
    if (!id || !game || !started || !loaded || !ended || !stage || !retries || !errors)
        return std::nullopt;
    // The values follow the member order of the struct. The last two share a type, so swapping
    // them would still compile.
    return PlaySession{*id, *game, *started, *loaded, *ended, *stage, *retries, *errors};
}

} // namespace hn
