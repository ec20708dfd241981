#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

// The value conventions of the stored session records: UUIDs as upper-case
// hyphenated text, dates as seconds since 2001-01-01 00:00:00 UTC.
namespace hn::RecordJson {

QString uuidText(const QUuid& id);
std::optional<QUuid> uuid(const QJsonValue& value);

double dateSeconds(const QDateTime& date);
std::optional<QDateTime> date(const QJsonValue& value);

std::optional<QString> text(const QJsonValue& value);
std::optional<qint64> integer(const QJsonValue& value);

} // namespace hn::RecordJson
