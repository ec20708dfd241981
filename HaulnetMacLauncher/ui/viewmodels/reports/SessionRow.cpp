/*
 * Formats a play session into the strings of one row, and a running span into clock form. It keeps
 * no state: the caller passes the current time, and only the date form depends on the saved
 * language.
 */
#include "ui/viewmodels/reports/SessionRow.h"

#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L.h"

#include <QLocale>

namespace hn {
namespace {

// What the summary shows for a time the session does not have.
const QString kNone = QStringLiteral("\u2014");

// Zero is a real value and prints as 0; only a missing one becomes the dash.
QString orNone(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : kNone;
}

} // namespace

QVariantMap SessionRow::toMap(const PlaySession& session, const QDateTime& now) {
    return {
        {QStringLiteral("game"), session.game},
        {QStringLiteral("stage"), LaunchStages::title(session.stage)},
        {QStringLiteral("date"), date(session.started)},
        {QStringLiteral("summary"), summary(session, now)},
    };
}

QString SessionRow::summary(const PlaySession& session, const QDateTime& now) {
    const std::optional<qint64> play = session.playSeconds(now);
    // Minutes are cut, not rounded: 119 seconds give 1. A missing playing time stays missing
    // instead of becoming 0.
    return L(QStringLiteral("activity.summary"), orNone(session.startupSeconds()),
             orNone(play ? std::optional<qint64>(*play / 60) : std::nullopt), session.retries,
             session.errors);
}

QString SessionRow::date(const QDateTime& started) {
    const QLocale locale(AppLanguages::rawValue(AppLanguages::saved()));
    // Converted to local time before the date is taken, as a start near midnight can fall on
    // another day in UTC.
    return locale.toString(started.toLocalTime().date(), QLocale::ShortFormat);
}

QString SessionRow::elapsed(const QDateTime& since, const QDateTime& now) {
    // A clock set back would give a negative span, so it is held at 0.
    const qint64 seconds = std::max<qint64>(0, since.secsTo(now));
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    // Minutes get a leading zero only after an hour: 725 seconds give 12:05, while 3723 give 1
    // hour, 62 % 60 = 2 minutes and 3 seconds, so 1:02:03.
    const QString rest =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'))
                           : QString::number(minutes))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + rest : rest;
}

} // namespace hn
