#pragma once

#include "engine/session/PlaySession.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace hn {

// The texts of one play session as the activity card shows it: the game,
// the stage's name, the start date and the one-line summary of start-up
// time, playing minutes, retries and errors.
class SessionRow {
public:
    SessionRow() = delete;

    // "game", "stage", "date" and "summary", for `now` (an open session's
    // playing time runs to it).
    static QVariantMap toMap(const PlaySession& session, const QDateTime& now);
    static QString summary(const PlaySession& session, const QDateTime& now);
    // The start's date without its time, in the form of the chosen language.
    static QString date(const QDateTime& started);
    // A span that counts up while shown: "0:42", "12:05", "1:02:03".
    static QString elapsed(const QDateTime& since, const QDateTime& now);
};

} // namespace hn
