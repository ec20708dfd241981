/*
 * Converts a failure report to a JSON object and back. The id and date pass through RecordJson
 * both ways, which keeps their written and read forms in one place, and reading is all or nothing.
 */
#include "engine/session/FailureReport.h"

#include "engine/session/RecordJson.h"

namespace hn {

QJsonObject FailureReport::toJson() const {
    return QJsonObject{{"id", RecordJson::uuidText(id)},
                       {"date", RecordJson::dateSeconds(date)},
                       {"game", game},
                       {"stage", LaunchStages::rawValue(stage)},
                       {"reason", reason},
                       {"text", text}};
}

std::optional<FailureReport> FailureReport::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = RecordJson::uuid(object.value("id"));
    const auto date = RecordJson::date(object.value("date"));
    const auto game = RecordJson::text(object.value("game"));
    const auto stageText = RecordJson::text(object.value("stage"));
    // A missing stage and an unknown stage name both end as nothing here, so the single check
    // below covers them.
    const auto stage = stageText ? LaunchStages::fromRawValue(*stageText) : std::nullopt;
    const auto reason = RecordJson::text(object.value("reason"));
    const auto text = RecordJson::text(object.value("text"));
    if (!id || !date || !game || !stage || !reason || !text)
        return std::nullopt;
    // Values follow the struct's member order; game, reason and text are all strings, so a swap
    // would still compile.
    return FailureReport{*id, *date, *game, *stage, *reason, *text};
}

} // namespace hn
