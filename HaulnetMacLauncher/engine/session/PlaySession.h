#pragma once

#include "engine/session/LaunchStage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace hn {

// One launch attempt: when it started, loaded and ended, its stage and how
// often it had to be restarted or failed.
struct PlaySession {
    QUuid id = QUuid::createUuid();
    QString game; // the GameKind raw value
    QDateTime started;
    std::optional<QDateTime> loaded;
    std::optional<QDateTime> ended;
    LaunchStage stage = LaunchStage::checking;
    qint64 retries = 0; // automatic restarts after a loading freeze
    qint64 errors = 0;  // one per restart and one for a final failure

    bool operator==(const PlaySession&) const = default;

    // Whole seconds from start to load, never negative; none before the load.
    std::optional<qint64> startupSeconds() const;
    // Whole seconds from load to end (to `now` while open), never negative;
    // none before the load and for an interrupted session.
    std::optional<qint64> playSeconds(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    QJsonObject toJson() const;
    // None when a required member is missing or of the wrong type, the id is
    // no UUID or the stage no known stage.
    static std::optional<PlaySession> fromJson(const QJsonValue& value);
};

} // namespace hn
