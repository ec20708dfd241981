/*
 * Follows a play session through its recorder: beginning, stage changes found in console text,
 * retries, loading, finishing, and what of this survives into the next start. The recorder keeps
 * the open session, the latest one, the history and the last failure report in user defaults. A
 * new recorder on the same defaults therefore acts as a new launch of the program and closes a
 * session it finds open. The last tests cover the pieces beneath it: decoding of stored records,
 * whole-second times, and the bounded log that markers are searched in.
 */
#include "engine/session/SessionActivity.h"

#include "platform/core/MemoryUserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>

namespace hn {
namespace {

const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// Owns the store and the clock that the recorders share. Calling make() again during a test
// simulates a restart, since the records carry over while the recorder's own memory does not.
class SessionActivityTest : public testing::Test {
protected:
    // The clock lambda reads the fixture's member at each call, so a test moves time by assigning
    // to now, even after the recorder exists. The recorder refers to the fixture and must not
    // outlive it.
    std::unique_ptr<SessionActivity> make() {
        SessionActivity::Environment environment;
        environment.now = [this] { return now; };
        environment.applicationVersion = QStringLiteral("2.3.4");
        environment.systemVersion = QStringLiteral("TestOS 1");
        environment.home = QStringLiteral("/home/tester");
        return std::make_unique<SessionActivity>(defaults, environment);
    }

    // An absent key gives a null document, whose object() and array() are empty, so callers need
    // no separate check.
    QJsonDocument stored(const QString& key) const {
        return QJsonDocument::fromJson(defaults.dataValue(key).value_or(QByteArray()));
    }

    MemoryUserDefaults defaults;
    QDateTime now = t0;
};

TEST_F(SessionActivityTest, FirstStartHasNoRecords) {
    const auto activity = make();
    EXPECT_FALSE(activity->current());
    EXPECT_FALSE(activity->latest());
    EXPECT_FALSE(activity->failure());
    EXPECT_TRUE(activity->history().isEmpty());
    EXPECT_FALSE(activity->keepHistory());
}

TEST_F(SessionActivityTest, ConsoleTextMovesTheStageUntilTheGameHasLoaded) {
    const auto activity = make();
    activity->append(QStringLiteral("Starting game")); // no session: dropped
    EXPECT_TRUE(activity->recentLog().isEmpty());

    activity->begin(GameKind::ets2);
    activity->transition(LaunchStage::steam);
    // Each marker arrives in two pieces, and the stage moves only with the second. Detection
    // therefore has to join new text to the text before it.
    const struct {
        const char* piece;
        LaunchStage expected;
    } steps[] = {
        {"** DEBUG **  Updating mod", LaunchStage::steam},  {" files\n", LaunchStage::updating},
        {"** INFO **  Starting ga", LaunchStage::updating}, {"me\n", LaunchStage::starting},
        {"Updating mod files\n", LaunchStage::starting}, // both present: starting wins
    };
    for (const auto& step : steps) {
        activity->append(QString::fromUtf8(step.piece));
        EXPECT_EQ(activity->current()->stage, step.expected) << step.piece;
    }
    activity->loaded(t0.addSecs(30));
    activity->retry(); // a restart: detection starts over
    EXPECT_EQ(activity->current()->stage, LaunchStage::steam);
    // This line moved the stage away from steam earlier. It no longer does, because loaded() has
    // been called and retry() does not undo that.
    activity->append(QStringLiteral("Updating mod files\n"));
    EXPECT_EQ(activity->current()->stage, LaunchStage::steam) << "loaded: no more detection";
    // The first piece is still at the front: neither the stage changes nor the retry emptied the
    // recent log.
    EXPECT_TRUE(activity->recentLog().startsWith(QStringLiteral("** DEBUG **")));
}

TEST_F(SessionActivityTest, AMarkerFarFromTheEndOfALargeConsolePieceIsFound) {
    // The terminal hands over a fast tool's output in large pieces, so a marker may be
    // followed by far more than the stage log's bound within the same piece.
    const QString output = QString(20000, QLatin1Char('x')) + QLatin1Char('\n');
    // 20001 characters follow each marker here. The last case also splits the marker across two
    // pieces, so the end of the earlier text must be searched together with the whole of the large
    // piece, before anything is cut.
    const struct {
        const char* name;
        QStringList pieces;
        LaunchStage expected;
    } cases[] = {
        {"updating", {"Updating mod files\n" + output}, LaunchStage::updating},
        {"starting",
         {"Updating mod files\n" + output + "Starting game\n" + output},
         LaunchStage::starting},
        {"splitBeforeALargePiece",
         {"** DEBUG **  Updating mod", " files\n" + output},
         LaunchStage::updating},
    };
    // Each pass leaves its session open in the shared store. The next make() closes it as
    // interrupted, so the cases do not mix.
    for (const auto& c : cases) {
        const auto activity = make();
        activity->begin(GameKind::ets2);
        activity->transition(LaunchStage::steam);
        for (const QString& piece : c.pieces)
            activity->append(piece);
        EXPECT_EQ(activity->current()->stage, c.expected) << c.name;
    }
}

TEST_F(SessionActivityTest, FailureAfterRestartsCapturesARedactedReport) {
    const auto activity = make();
    activity->begin(GameKind::ats, t0);
    activity->transition(LaunchStage::steam);
    for (int i = 0; i < 2; ++i)
        activity->retry();
    // This line does two jobs: it moves the stage to starting, and it puts a path under the home
    // folder into the log for the report to redact.
    activity->append(QStringLiteral("Starting game from /home/tester/games\n"));
    // finish() takes the end time from the clock, so the clock has to move first.
    now = t0.addSecs(90);
    activity->finish(LaunchStage::failed);

    const PlaySession latest = *activity->latest();
    EXPECT_EQ(latest.stage, LaunchStage::failed);
    EXPECT_EQ(latest.retries, 2);
    // Two retries and the final failure make three errors.
    EXPECT_EQ(latest.errors, 3);
    EXPECT_EQ(latest.ended, t0.addSecs(90));
    const FailureReport report = *activity->failure();
    // finish() was called without a reason, and this is the one it then records.
    EXPECT_EQ(report.reason, QStringLiteral("unexpected"));
    // The report names the stage the session had reached before it failed, whereas the session
    // itself now says failed.
    EXPECT_EQ(report.stage, LaunchStage::starting);
    EXPECT_EQ(report.game, QStringLiteral("American Truck Simulator"));
    // The path is replaced as a whole, including the part after the home folder:
    // /home/tester/games becomes [PATH], not [PATH]/games.
    EXPECT_EQ(report.text, QString::fromUtf8("Haulnet Mac Launcher \u2014 failure report\n"
                                             "Version: 2.3.4\n"
                                             "Game: American Truck Simulator\n"
                                             "Stage: starting\n"
                                             "Reason: unexpected\n"
                                             "Retries: 2\n"
                                             "macOS: TestOS 1\n"
                                             "Graphics: D3DMetal + MSync / DX11\n"
                                             "\n"
                                             "--- Current attempt log (bounded, redacted) ---\n"
                                             "Starting game from [PATH]\n"));

    activity->begin(GameKind::ets2);
    activity->finish(LaunchStage::finished);
    EXPECT_EQ(activity->failure(), report) << "a clean end leaves the report alone";
    activity->capture(QStringLiteral("user_reported_problem"));
    // An explicit capture replaces the earlier report even though the session ended cleanly, and
    // it takes its stage from that finished session.
    EXPECT_EQ(activity->failure()->stage, LaunchStage::finished);
}

// The reports sheet of the next start shows the attempt that failed and its report, until the
// user clears them.
TEST_F(SessionActivityTest, TheLatestSessionAndTheFailureReportAreThereAtTheNextStart) {
    const auto activity = make();
    activity->begin(GameKind::ats, t0);
    now = t0.addSecs(90);
    activity->finish(LaunchStage::failed, QStringLiteral("game_exited"));
    ASSERT_TRUE(activity->latest());
    ASSERT_TRUE(activity->failure());
    {
        // A second recorder can be opened beside the first here because no session is open. With
        // one open, it would mark that session as interrupted.
        const auto next = make();
        EXPECT_EQ(next->latest(), activity->latest());
        EXPECT_EQ(next->failure(), activity->failure());
    }

    // Clears the report alone. The latest session stays until clearHistory() removes it.
    activity->clearFailure();
    EXPECT_FALSE(make()->failure());
    EXPECT_EQ(make()->latest(), activity->latest());
    activity->clearHistory();
    EXPECT_FALSE(make()->latest());
}

TEST_F(SessionActivityTest, BeginWhileOpenCancelsTheOpenSession) {
    const auto activity = make();
    activity->begin(GameKind::ets2, t0);
    // The open session ends at the moment the new one starts, so its end is t0 + 5 s as passed in
    // here and not the time on the clock.
    activity->begin(GameKind::ats, t0.addSecs(5));
    EXPECT_EQ(activity->latest()->stage, LaunchStage::cancelled);
    EXPECT_EQ(activity->latest()->ended, t0.addSecs(5));
    EXPECT_EQ(activity->current()->started, t0.addSecs(5));
}

TEST_F(SessionActivityTest, OpenSessionOfAnEndedProcessBecomesInterrupted) {
    {
        const auto activity = make();
        activity->setKeepHistory(true);
        activity->begin(GameKind::ets2, t0);
        activity->loaded(t0.addSecs(40));
    } // the process ends with the session open
    // Nobody recorded when the earlier process really ended, so the recovered session gets the
    // time of the next start as its end.
    now = t0.addSecs(600);
    const auto activity = make();
    EXPECT_FALSE(activity->current());
    const PlaySession latest = *activity->latest();
    EXPECT_EQ(latest.stage, LaunchStage::interrupted);
    EXPECT_EQ(latest.ended, now);
    EXPECT_EQ(latest.startupSeconds(), 40);
    // Loading took a known 40 seconds, but the end is only the time of recovery. Counting 600 - 40
    // = 560 seconds of play would be invented, so there is no value.
    EXPECT_EQ(latest.playSeconds(), std::nullopt);
    EXPECT_EQ(activity->history().value(0), latest);
    // The open record has to go once it is recovered, or the following start would recover the
    // same session again.
    EXPECT_FALSE(defaults.contains(QStringLiteral("session.active")));
}

TEST_F(SessionActivityTest, HistoryKeepsTheThirtyNewestWhileSwitchedOn) {
    auto activity = make();
    activity->setKeepHistory(true);
    // One more than the limit. Starts run from t0 to t0 + 30 s, the oldest drops out, and the list
    // runs from 30 down to 1, newest first.
    for (int i = 0; i < 31; ++i) {
        activity->begin(GameKind::ets2, t0.addSecs(i));
        activity->finish(LaunchStage::finished);
    }
    ASSERT_EQ(activity->history().size(), 30);
    EXPECT_EQ(activity->history().first().started, t0.addSecs(30));
    EXPECT_EQ(activity->history().last().started, t0.addSecs(1));
    EXPECT_EQ(make()->history(), activity->history());

    // Switching off empties the history at once, in memory and in the store, but the latest
    // session stays. clearHistory() further down removes that one too and leaves the failure
    // report.
    activity->setKeepHistory(false);
    EXPECT_TRUE(activity->history().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("session.history")).array(), QJsonArray());
    EXPECT_TRUE(activity->latest());

    activity->capture(QStringLiteral("user_reported_problem"));
    activity->clearHistory();
    EXPECT_FALSE(activity->latest());
    EXPECT_TRUE(activity->failure());
    EXPECT_FALSE(make()->latest());
}

// The switch is kept either way, so the next start neither keeps a history the user turned
// off nor forgets one turned on.
TEST_F(SessionActivityTest, TheHistorySwitchIsKeptForTheNextStart) {
    // The order covers switching on from an unset store, off, on again and off again. One recorder
    // sets the switch and another reads it, so the value has to pass through the store.
    for (const bool keep : {true, false, true, false}) {
        SCOPED_TRACE(keep);
        make()->setKeepHistory(keep);
        const auto next = make();
        EXPECT_EQ(next->keepHistory(), keep);
        next->begin(GameKind::ets2, t0);
        next->finish(LaunchStage::finished);
        EXPECT_EQ(make()->history().size(), keep ? 1 : 0);
        // Empties the history so that the next pass counts its own session only.
        make()->clearHistory();
    }
}

TEST_F(SessionActivityTest, StoresRecordsInTheSharedValueConventions) {
    const auto activity = make();
    // Times are stored as seconds since the start of 2001 in UTC with the fraction kept, so one
    // minute and 500 ms gives 60.5.
    activity->begin(GameKind::ets2, QDateTime(QDate(2001, 1, 1), QTime(0, 1, 0, 500), Qt::UTC));
    const QJsonObject active = stored(QStringLiteral("session.active")).object();
    EXPECT_DOUBLE_EQ(active.value("started").toDouble(), 60.5);
    EXPECT_EQ(active.value("id").toString(), active.value("id").toString().toUpper());
    // A UUID without braces has 32 hex digits and 4 hyphens. The line above requires the letters
    // to be upper case.
    EXPECT_EQ(active.value("id").toString().size(), 36);
    // A time that is not set is left out when writing, though an explicit null is accepted when
    // reading.
    EXPECT_FALSE(active.contains("loaded"));
    EXPECT_EQ(active.value("stage").toString(), QStringLiteral("checking"));
}

TEST_F(SessionActivityTest, UnreadableRecordsCountAsAbsent) {
    PlaySession good;
    good.game = QStringLiteral("Euro Truck Simulator 2");
    good.started = t0;
    good.ended = t0.addSecs(5);
    good.stage = LaunchStage::finished;
    // Each variant spoils one member of a readable record. Stage names are case-sensitive, and a
    // number given as text is not converted.
    QJsonObject badStage = good.toJson();
    badStage["stage"] = "Finished";
    QJsonObject badId = good.toJson();
    badId["id"] = "not-a-uuid";
    QJsonObject textCount = good.toJson();
    textCount["retries"] = "1";
    QJsonObject nullLoaded = good.toJson();
    nullLoaded["loaded"] = QJsonValue::Null;

    const struct {
        const char* name;
        QJsonObject record;
        bool readable;
    } cases[] = {
        {"good", good.toJson(), true},   {"badStage", badStage, false},    {"badId", badId, false},
        {"textCount", textCount, false}, {"nullLoaded", nullLoaded, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaySession::fromJson(c.record).has_value(), c.readable) << c.name;
    EXPECT_EQ(PlaySession::fromJson(good.toJson()), good);

    // Switched on so that the empty history below is due to the records and not to the switch.
    defaults.setValue(QStringLiteral("keepSessionHistory"), true);
    // One unreadable entry discards the whole history, the good one before it included.
    defaults.setValue(QStringLiteral("session.history"),
                      QJsonDocument(QJsonArray{good.toJson(), badStage}).toJson());
    defaults.setValue(QStringLiteral("session.latest"), QJsonDocument(badStage).toJson());
    const auto activity = make();
    EXPECT_TRUE(activity->history().isEmpty());
    EXPECT_FALSE(activity->latest());
}

TEST(PlaySessionTimes, CountWholeSecondsAndNeverGoNegative) {
    PlaySession session;
    session.started = t0;
    session.loaded = t0.addMSecs(-2500); // the clock was set back
    // The difference is -2.5 s and is held at zero.
    EXPECT_EQ(session.startupSeconds(), 0);
    session.loaded = t0.addMSecs(12900);
    EXPECT_EQ(session.startupSeconds(), 12);
    // Fractions are cut from the difference, not rounded: loading took 12.9 s and counts as 12,
    // and 20 - 12.9 = 7.1 s of play counts as 7. The argument stands in for the end of a session
    // that is still open.
    EXPECT_EQ(session.playSeconds(t0.addSecs(20)), 7);
    EXPECT_EQ(session.playSeconds(t0.addSecs(80)), 67);
}

TEST(BoundedLogCut, KeepsTheLastCharactersNotCodeUnits) {
    BoundedLog log(4);
    const QString accented = QString::fromUtf16(u"e\u0301"); // one character, two code units
    // Appends nine characters in all, three per pass. The last four take up six code units, so a
    // cut by code units would keep too little and could separate the accent from its letter.
    for (int i = 0; i < 3; ++i)
        log.append(QStringLiteral("ab") + accented);
    EXPECT_EQ(log.text(), accented + QStringLiteral("ab") + accented);
}

TEST(BoundedLogCut, ContainsLooksOnlyAtTheKeptCharacters) {
    BoundedLog log(4);
    log.append(QStringLiteral("abcdef")); // still uncut: within the slack of the buffer
    EXPECT_FALSE(log.contains(QStringLiteral("ab"))) << "cut off, though still buffered";
    // The b is cut off and the c is kept: a match has to lie wholly within the last four
    // characters.
    EXPECT_FALSE(log.contains(QStringLiteral("bc")));
    EXPECT_TRUE(log.contains(QStringLiteral("cdef")));
    EXPECT_TRUE(log.contains(QStringLiteral("de")));
    EXPECT_FALSE(log.contains(QStringLiteral("xy")));
}

TEST(BoundedLogCut, ContainsFollowedBySearchesTheKeptCharactersAndTheWholePiece) {
    BoundedLog log(4);
    log.append(QStringLiteral("abcdef")); // keeps "cdef"
    const QString piece = QStringLiteral("ghijklmn");
    // The text searched is "cdef" followed by the whole piece, so "fg" matches across the seam.
    // The piece is longer than the bound of four but is not cut first: "gh" is found although only
    // "klmn" would remain after appending.
    const struct {
        const char* needle;
        bool found;
    } cases[] = {
        {"ab", false}, {"bcdefg", false}, // cut off before the piece came
        {"cd", true},  {"ef", true},      {"fg", true},  {"cdefghijklmn", true},
        {"mn", true},  {"gh", true},      {"nx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log.containsFollowedBy(piece, QString::fromLatin1(c.needle)), c.found)
            << c.needle;
    EXPECT_EQ(log.text(), QStringLiteral("cdef")) << "searching appends nothing";
}

} // namespace
} // namespace hn
