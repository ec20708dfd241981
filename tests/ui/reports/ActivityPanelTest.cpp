/*
 * Drives the activity recorder through launches and checks what the card makes of them: stage
 * chips, elapsed time, the last attempt, the history and the failure report. The tests change
 * `activity` through begin(), transition(), loaded() and finish(), then read the card, which
 * follows the recorder and the fixture's clock `now`. Time passes for the card when a test moves
 * `now`, so no test waits. Clearing takes two steps, a request and a confirmation, and a report
 * sheet stays the card's current one until it is closed.
 */
#include "ReportsFixture.h"
#include "engine/l10n/L.h"
#include "ui/viewmodels/reports/SessionRow.h"

#include <functional>

namespace hn {
namespace {

using test::ReportsFixture;
using ActivityPanelTest = ReportsFixture;

// Keeps the order of the chips and lists each lit one, so comparing with a list of one id also
// proves that no second chip is lit.
QStringList currentChips(const QVariantList& chips) {
    QStringList ids;
    for (const QVariant& chip : chips) {
        if (chip.toMap().value(QStringLiteral("current")).toBool())
            ids << chip.toMap().value(QStringLiteral("id")).toString();
    }
    return ids;
}

TEST_F(ActivityPanelTest, WithNothingRecordedTheCardSaysSoAndOffersNoReport) {
    EXPECT_FALSE(card().hasCurrent());
    EXPECT_FALSE(card().hasLatest());
    EXPECT_FALSE(card().hasFailure());
    EXPECT_TRUE(card().clearEnabled());
    EXPECT_FALSE(card().showsHistory());
    EXPECT_EQ(card().emptyText(), L(QStringLiteral("activity.empty")));
    // No stored report: the sheet cannot be opened.
    card().openLastReport();
    EXPECT_FALSE(card().reportShown());
}

TEST_F(ActivityPanelTest, AnAttemptUnderWayLightsItsStageChipAndCountsUp) {
    // The start lies 83 seconds back, which the clock shows as 1:23. Moving `now` on by 61 seconds
    // makes it 144, or 2:24, without the recorder being touched.
    begin(now.addSecs(-83));
    struct Case {
        LaunchStage stage;
        QStringList lit;
    };
    const Case cases[] = {
        {LaunchStage::checking, {QStringLiteral("checking")}},
        {LaunchStage::steam, {QStringLiteral("steam")}},
        {LaunchStage::updating, {QStringLiteral("updating")}},
        {LaunchStage::starting, {QStringLiteral("starting")}},
        {LaunchStage::playing, {QStringLiteral("playing")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LaunchStages::rawValue(c.stage).toStdString());
        activity.transition(c.stage);
        EXPECT_EQ(currentChips(card().chips()), c.lit);
    }
    QStringList order;
    for (const QVariant& chip : card().chips())
        order << chip.toMap().value(QStringLiteral("text")).toString();
    EXPECT_EQ(order, (QStringList{LaunchStages::title(LaunchStage::checking),
                                  LaunchStages::title(LaunchStage::steam),
                                  LaunchStages::title(LaunchStage::updating),
                                  LaunchStages::title(LaunchStage::starting),
                                  LaunchStages::title(LaunchStage::playing)}));
    EXPECT_TRUE(card().hasCurrent());
    EXPECT_FALSE(card().hasLatest()) << "the attempt under way takes the last attempt's place";
    EXPECT_EQ(card().currentGame(), QStringLiteral("Euro Truck Simulator 2"));
    EXPECT_FALSE(card().clearEnabled());
    EXPECT_EQ(card().elapsedText(), L(QStringLiteral("activity.elapsed")) + QStringLiteral("1:23"));
    now = now.addSecs(61);
    EXPECT_EQ(card().elapsedText(), L(QStringLiteral("activity.elapsed")) + QStringLiteral("2:24"));
}

// Minutes stand unpadded until there is an hour: 83 seconds is 1:23, but 3723 is 3600 + 120 + 3
// and reads 1:02:03. An end before the start, as after a clock set back, counts as zero instead of
// giving a negative time.
TEST_F(ActivityPanelTest, ElapsedTimeReadsAsAClock) {
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {{0, "0:00"},     {9, "0:09"},       {83, "1:23"},
                 {3599, "59:59"}, {3723, "1:02:03"}, {-5, "0:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SessionRow::elapsed(now, now.addSecs(c.seconds)), QString::fromUtf8(c.text));
    }
}

// Playing time runs from load to end in whole minutes, rounded down: 119 seconds gives 1, not 2.
// The interrupted attempt has both times, 600 seconds apart, and still shows a dash, so the stage
// decides as well as the times. Without a load, both durations are dashes, while retries and
// errors keep their numbers.
TEST_F(ActivityPanelTest, SummaryShowsADashForATimeTheAttemptDoesNotHave) {
    struct Case {
        const char* name;
        std::optional<qint64> loadedAfter;
        std::optional<qint64> endedAfterLoad;
        LaunchStage stage;
        const char* summary;
    };
    const Case cases[] = {
        {"never loaded", std::nullopt, std::nullopt, LaunchStage::failed,
         "Start-up: \u2014 s \u00b7 Playing: \u2014 min \u00b7 Retries: 2 \u00b7 Errors: 3"},
        {"loaded and played", 12, 119, LaunchStage::finished,
         "Start-up: 12 s \u00b7 Playing: 1 min \u00b7 Retries: 2 \u00b7 Errors: 3"},
        {"interrupted after loading", 12, 600, LaunchStage::interrupted,
         "Start-up: 12 s \u00b7 Playing: \u2014 min \u00b7 Retries: 2 \u00b7 Errors: 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaySession session;
        session.game = QStringLiteral("Euro Truck Simulator 2");
        session.started = now;
        session.stage = c.stage;
        session.retries = 2;
        session.errors = 3;
        if (c.loadedAfter)
            session.loaded = now.addSecs(*c.loadedAfter);
        // The end is counted from the load: 12 + 119 puts it 131 seconds after the start, and an
        // attempt that never loaded ends after 30.
        session.ended = now.addSecs(c.loadedAfter.value_or(0) + c.endedAfterLoad.value_or(30));
        // The time passed in is an hour after the start. Measuring up to it instead of to the
        // recorded end would give 59 minutes for the played case, not 1.
        EXPECT_EQ(SessionRow::summary(session, now.addSecs(3600)), QString::fromUtf8(c.summary));
    }
}

// Runs the same times as the played case above, but through the recorder, so it also covers that
// loaded() and finish() store the times they are given. The date shown is that of the start.
TEST_F(ActivityPanelTest, TheLastAttemptShowsItsGameStageDateAndSummary) {
    begin(now);
    activity.loaded(now.addSecs(12));
    activity.finish(LaunchStage::finished, std::nullopt, now.addSecs(12 + 119));
    ASSERT_TRUE(card().hasLatest());
    const QVariantMap row = card().latest();
    EXPECT_EQ(row.value(QStringLiteral("game")).toString(),
              QStringLiteral("Euro Truck Simulator 2"));
    EXPECT_EQ(row.value(QStringLiteral("stage")).toString(),
              LaunchStages::title(LaunchStage::finished));
    EXPECT_EQ(row.value(QStringLiteral("date")).toString(), SessionRow::date(now));
    EXPECT_EQ(
        row.value(QStringLiteral("summary")).toString(),
        QStringLiteral("Start-up: 12 s \u00b7 Playing: 1 min \u00b7 Retries: 0 \u00b7 Errors: 0"));
}

TEST_F(ActivityPanelTest, TheHistoryGroupFollowsTheSwitchAndWhatItHolds) {
    EXPECT_FALSE(card().showsHistory()) << "off";
    card().setKeepHistory(true);
    EXPECT_TRUE(activity.keepHistory());
    EXPECT_FALSE(card().showsHistory()) << "on, but nothing earlier";
    // The attempts last a minute each and start 1000 seconds apart, so they never overlap and
    // their starts differ, which the check of the order below relies on.
    for (int i = 0; i < 3; ++i) {
        begin(now.addSecs(i * 1000));
        activity.finish(LaunchStage::finished, std::nullopt, now.addSecs(i * 1000 + 60));
    }
    ASSERT_TRUE(card().showsHistory());
    // The number is compared with the recorder's own, so how many attempts the history keeps is
    // not fixed here.
    ASSERT_EQ(card().history().size(), activity.history().size());
    EXPECT_EQ(card().history().constFirst().toMap().value(QStringLiteral("date")),
              SessionRow::date(activity.history().constFirst().started))
        << "in the recorder's order, newest first";
    card().setKeepHistory(false);
    EXPECT_FALSE(card().showsHistory());
    EXPECT_TRUE(card().history().isEmpty());
}

// A finished attempt followed by a failed one fills the last attempt, the failure and the history
// together, so one confirmation can be seen to empty all three. History has to be switched on
// before the first attempt.
TEST_F(ActivityPanelTest, ClearingAsksFirstAndThenEmptiesTheRecord) {
    card().setKeepHistory(true);
    begin(now);
    activity.finish(LaunchStage::finished);
    failedLaunch();
    ASSERT_TRUE(card().hasLatest() && card().hasFailure() && card().showsHistory());

    card().requestClear();
    ASSERT_TRUE(card().confirmingClear());
    card().cancelClear();
    EXPECT_FALSE(card().confirmingClear());
    EXPECT_TRUE(card().hasLatest() && card().hasFailure()) << "cancel clears nothing";

    card().requestClear();
    card().confirmClear();
    EXPECT_FALSE(card().confirmingClear());
    EXPECT_FALSE(card().hasLatest());
    EXPECT_FALSE(card().hasFailure());
    EXPECT_FALSE(card().showsHistory());
    EXPECT_TRUE(activity.history().isEmpty());
}

// Being free to clear when the question opens is not enough: confirmClear() has to look again,
// because an attempt may have begun meanwhile. If it did not, the attempt under way and the stored
// failure would be lost.
TEST_F(ActivityPanelTest, NothingIsClearedDuringAnAttempt) {
    failedLaunch();
    card().requestClear();
    ASSERT_TRUE(card().confirmingClear());
    // An attempt begins while the question is open.
    begin(now);
    card().confirmClear();
    EXPECT_TRUE(activity.current().has_value());
    EXPECT_TRUE(card().hasFailure());
    card().requestClear();
    EXPECT_FALSE(card().confirmingClear()) << "the clear button waits for the attempt";
}

// A capture stores a failure with the reason for a player's own report and opens the sheet on it.
// Matching id and text show that the sheet holds that very record, not an older one.
TEST_F(ActivityPanelTest, ReportingAProblemCapturesTheAttemptAndOpensItsReport) {
    card().capture();
    EXPECT_FALSE(card().reportShown()) << "nothing under way, nothing to capture";
    begin(now);
    activity.transition(LaunchStage::updating);
    card().capture();
    ASSERT_TRUE(card().reportShown());
    ASSERT_NE(card().report(), nullptr);
    ASSERT_TRUE(activity.failure());
    EXPECT_EQ(activity.failure()->reason, QLatin1String(ActivityPanelModel::userReportedReason));
    EXPECT_EQ(card().report()->report().id, activity.failure()->id);
    EXPECT_EQ(card().report()->text(), activity.failure()->text);
}

TEST_F(ActivityPanelTest, AReopenedSheetIsANewOneOverTheStoredText) {
    failedLaunch();
    card().openLastReport();
    ASSERT_TRUE(card().reportShown());
    FailureReportModel* first = card().report();
    first->setText(QStringLiteral("edited"));
    first->setConsent(true);
    first->close();
    EXPECT_FALSE(card().reportShown());

    card().openLastReport();
    ASSERT_TRUE(card().reportShown());
    // Only the address is compared; nothing is read through `first` once its sheet is closed.
    EXPECT_NE(card().report(), first);
    EXPECT_EQ(card().report()->text(), activity.failure()->text) << "edits stay in their sheet";
    EXPECT_FALSE(card().report()->consent());
    EXPECT_EQ(activity.failure()->text.contains(QStringLiteral("edited")), false);
}

// Opening again must not replace the model on screen, or the player's edits and consent would go
// with it. Both ways to open a sheet are tried against one that has been edited.
TEST_F(ActivityPanelTest, ASecondOpeningWhileASheetIsUpKeepsThatSheet) {
    const struct {
        const char* name;
        std::function<void(ActivityPanelModel&)> open;
    } cases[] = {
        {"a capture", [](ActivityPanelModel& card) { card.capture(); }},
        {"the last report", [](ActivityPanelModel& card) { card.openLastReport(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        begin(now);
        card().capture();
        ASSERT_TRUE(card().reportShown());
        FailureReportModel* open = card().report();
        open->setText(QStringLiteral("edited"));
        open->setConsent(true);

        c.open(card());
        EXPECT_TRUE(card().reportShown());
        EXPECT_EQ(card().report(), open);
        EXPECT_EQ(card().report()->text(), QStringLiteral("edited"));
        EXPECT_TRUE(card().report()->consent());
        // The sheet has to be closed before the next round, whose capture() would otherwise keep
        // this one instead of opening its own.
        open->close();
    }
}

// The report sheet and the clearing question each count as a sheet for the window, so both have to
// be reported through sheetShown(), and closing the report has to take it back.
TEST_F(ActivityPanelTest, TheCardsSheetsHoldTheWindowsKeys) {
    failedLaunch();
    EXPECT_FALSE(views().sheetShown());
    card().openLastReport();
    EXPECT_TRUE(views().sheetShown());
    card().report()->close();
    EXPECT_FALSE(views().sheetShown());
    card().requestClear();
    EXPECT_TRUE(views().sheetShown());
}

} // namespace
} // namespace hn
