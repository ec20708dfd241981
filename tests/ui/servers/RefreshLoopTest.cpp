/*
 * Drives the refresh loops of the servers page and of the favourites card over a scripted list,
 * with pauses that end by hand, so a test never waits a real minute. A loop runs only while its
 * page is shown and the window is active. A pass asks the list, waits for the answer and then
 * pauses; elapsing the pause starts the next pass. Since refreshes are held by default, a test
 * steps through a pass by calling answer() first and elapse() second, and reads the effect from
 * the list's counters of refreshes and cancellations.
 */
#include "ServersFixture.h"

#include <QSignalSpy>

namespace hn::test {
namespace {

using std::chrono::milliseconds;

class RefreshLoopTest : public ServersFixture {
protected:
    void SetUp() override {
        ServersFixture::SetUp();
        // A held refresh stays in flight until answer() ends it, which lets a test look at the
        // loop in the middle of a request.
        list.holdRefreshes = true;
    }
    // The list answers the request in flight; the loop hears it through the
    // event loop, as from the real list.
    void answer() {
        // The current favourites are handed on because listed() defaults to none, which would
        // leave the favourites card nothing to fetch for.
        list.finishRefresh(listed({server(1, "ETS2", "A")}, list.state.favorites));
        settle();
    }
};

TEST_F(RefreshLoopTest, ThePageRefreshesOnlyWhileItIsShownInAnActiveWindow) {
    RefreshLoop& loop = *page().loop();
    struct Step {
        bool shown;
        bool active;
        bool running;
    };
    // Shown is set before active in each step, so no step passes through both being true: going
    // from the first row to the second, the page is hidden before the window turns active.
    const Step steps[] = {{true, false, false}, {false, true, false}, {false, false, false}};
    for (const Step& step : steps) {
        loop.setShown(step.shown);
        loop.setWindowActive(step.active);
        EXPECT_EQ(loop.running(), step.running);
    }
    EXPECT_EQ(list.refreshes, 0);
    loop.setShown(true);
    loop.setWindowActive(true);
    EXPECT_TRUE(loop.running());
    EXPECT_EQ(list.refreshes, 1);
}

TEST_F(RefreshLoopTest, EachPassWaitsForTheAnswerThenPausesAMinute) {
    RefreshLoop& loop = *page().loop();
    loop.setShown(true);
    loop.setWindowActive(true);
    ASSERT_EQ(list.refreshes, 1);
    // No pause while the answer is awaited.
    EXPECT_FALSE(pageLoopPause().span);
    answer();
    ASSERT_TRUE(pageLoopPause().span);
    EXPECT_EQ(*pageLoopPause().span, milliseconds(std::chrono::seconds(60)));
    EXPECT_EQ(list.refreshes, 1);
    // The request made on starting was pass 1, so the three elapses here bring the count to 2, 3
    // and 4.
    for (int pass = 2; pass <= 4; ++pass) {
        ASSERT_TRUE(pageLoopPause().elapse());
        EXPECT_EQ(list.refreshes, pass);
        answer();
    }
    // An answer that came at once (the list sent nothing) pauses the same.
    list.holdRefreshes = false;
    ASSERT_TRUE(pageLoopPause().elapse());
    settle();
    EXPECT_EQ(list.refreshes, 5);
    EXPECT_TRUE(pageLoopPause().span);
}

TEST_F(RefreshLoopTest, LeavingThePageOrTheWindowLosingActivityCancelsTheAwaitedRequest) {
    struct Case {
        const char* what;
        void (RefreshLoop::*leave)(bool);
        void (RefreshLoop::*keep)(bool);
    };
    // Each row names the flag that is dropped and the one that stays on, so either alone must be
    // enough to stop the loop.
    const Case cases[] = {
        {"the page is left", &RefreshLoop::setShown, &RefreshLoop::setWindowActive},
        {"the window is deactivated", &RefreshLoop::setWindowActive, &RefreshLoop::setShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefreshLoop& loop = *page().loop();
        // Both cases share one loop and one list, so the flags are cleared first and the counters
        // are compared with the values taken below instead of zero.
        loop.setShown(false);
        loop.setWindowActive(false);
        ScriptedServerList::State failedBefore = listed({server(1, "ETS2", "A")});
        failedBefore.failed = true;
        list.apply(failedBefore);
        const int before = list.refreshes;
        const int cancelledBefore = list.cancelled;
        (loop.*c.keep)(true);
        (loop.*c.leave)(true);
        ASSERT_EQ(list.refreshes, before + 1);
        (loop.*c.leave)(false);
        settle();
        EXPECT_FALSE(loop.running());
        EXPECT_EQ(list.cancelled, cancelledBefore + 1);
        EXPECT_FALSE(list.state.loading);
        // The failure and the list stay as they were.
        EXPECT_TRUE(page().showsError());
        EXPECT_EQ(page().cards()->count(), 1);
        // Nothing more while away; coming back starts a fresh loop at once.
        EXPECT_FALSE(pageLoopPause().elapse());
        EXPECT_EQ(list.refreshes, before + 1);
        (loop.*c.leave)(true);
        EXPECT_EQ(list.refreshes, before + 2);
        // Answering before leaving means no request is in flight when the next case begins.
        answer();
        (loop.*c.leave)(false);
    }
}

TEST_F(RefreshLoopTest, LeavingDuringThePauseEndsItAndSendsNothing) {
    RefreshLoop& loop = *page().loop();
    loop.setShown(true);
    loop.setWindowActive(true);
    answer();
    ASSERT_TRUE(pageLoopPause().span);
    loop.setWindowActive(false);
    EXPECT_FALSE(pageLoopPause().span);
    EXPECT_FALSE(pageLoopPause().elapse());
    EXPECT_EQ(list.refreshes, 1);
    // The request was already answered when the window lost activity, so there was nothing to
    // cancel.
    EXPECT_EQ(list.cancelled, 0);
}

TEST_F(RefreshLoopTest, TheFavouritesCardFetchesOnlyWhileThereAreFavourites) {
    RefreshLoop& loop = *card().loop();
    loop.setShown(true);
    loop.setWindowActive(true);
    // Without favourites: the loop goes on, but never asks.
    EXPECT_EQ(list.refreshes, 0);
    ASSERT_TRUE(cardLoopPause().span);
    ASSERT_TRUE(cardLoopPause().elapse());
    EXPECT_EQ(list.refreshes, 0);
    // A star pressed meanwhile counts from the next pass on.
    list.toggleFavorite(1);
    EXPECT_EQ(list.refreshes, 0);
    ASSERT_TRUE(cardLoopPause().elapse());
    EXPECT_EQ(list.refreshes, 1);
    answer();
    EXPECT_TRUE(cardLoopPause().span);
}

TEST_F(RefreshLoopTest, AFavouriteTurnsStaleWithAgeAtTheNextPassWithoutAnySignal) {
    // Undoes the hold from SetUp, so the loop reaches its pause without a call to answer().
    list.holdRefreshes = false;
    list.apply(listed({server(1, "ETS2", "A")}, {1}));
    RefreshLoop& loop = *card().loop();
    loop.setShown(true);
    loop.setWindowActive(true);
    settle();
    ServerRows& rows = *card().rows();
    EXPECT_EQ(rows.data(rows.index(0), ServerRows::stateTextRole),
              L(QStringLiteral("servers.online")));
    // The list turns stale with time alone: nothing is signalled.
    list.state.stale = true;
    // The flag above is written straight into the state, without apply(), and the spy starts after
    // it, so the changes counted come from the pass that elapse() starts.
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(cardLoopPause().elapse());
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(rows.data(rows.index(0), ServerRows::stateTextRole),
              L(QStringLiteral("servers.stale")));
}

} // namespace
} // namespace hn::test
