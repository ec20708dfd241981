#pragma once

#include "engine/session/LaunchStage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace hn {

// A captured failure of a launch attempt, with its redacted report text.
struct FailureReport {
    QUuid id = QUuid::createUuid();
    QDateTime date;
    QString game;
    LaunchStage stage = LaunchStage::failed; // the stage the attempt was in
    QString reason;                          // a short identifier of the cause
    QString text;                            // redacted

    bool operator==(const FailureReport&) const = default;

    QJsonObject toJson() const;
    // None unless all six members are present with their types, the id is a
    // UUID and the stage a known stage.
    static std::optional<FailureReport> fromJson(const QJsonValue& value);
};

} // namespace hn
