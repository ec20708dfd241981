/*
 * Checks the servers page around its cards, meaning the progress, error, update and empty
 * indications, the game picker and the refresh button, and also what the favourites card says when
 * it has no rows. Most tests push a state into the scripted list or shell and read the models'
 * answers. Others act on a model and look for the effect elsewhere: choosing a game changes the
 * shell, refreshing starts a request in the list, and opening the servers from the card changes
 * the window's page.
 */
#include "ServersFixture.h"

namespace hn::test {
namespace {

class ServersPageModelTest : public ServersFixture {};

TEST_F(ServersPageModelTest, TheListsStateDecidesWhatThePageShowsAboveTheCards) {
    struct Case {
        const char* what;
        QList<TruckServer> servers;
        bool loading;
        bool failed;
        bool fetched;
        // The expected answers, in the order in which they close each row below.
        bool progress, error, updatedRow, empty, refreshEnabled;
    };
    const QList<TruckServer> some{server(1, "ETS2", "A")};
    const QList<TruckServer> otherGame{server(2, "ATS", "B")};
    // Progress follows loading, the error follows failed, and the button is enabled whenever
    // nothing is loading. The empty text needs both no server of the selected game and no request
    // under way, so the first request shows progress alone.
    const Case cases[] = {
        {"first request", {}, true, false, false, true, false, false, false, false},
        {"listed", some, false, false, true, false, false, true, false, true},
        {"refreshing a list", some, true, false, true, true, false, true, false, false},
        {"listed, nothing of this game", otherGame, false, false, true, false, false, true, true,
         true},
        {"empty answer", {}, false, false, true, false, false, true, true, true},
        // The first refresh failed: the failure and the empty text together,
        // no update time.
        {"first refresh failed", {}, false, true, false, false, true, false, true, true},
        {"failed after a list", some, false, true, true, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServerList::State state;
        state.servers = c.servers;
        state.loading = c.loading;
        state.failed = c.failed;
        if (c.fetched)
            state.updated = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
        list.apply(state);
        EXPECT_EQ(page().showsProgress(), c.progress);
        EXPECT_EQ(page().showsError(), c.error);
        EXPECT_EQ(page().updatedText(),
                  c.updatedRow ? L(QStringLiteral("servers.updated")) + " 09:30" : QString());
        EXPECT_EQ(page().showsEmpty(), c.empty);
        EXPECT_EQ(page().refreshEnabled(), c.refreshEnabled);
    }
}

TEST_F(ServersPageModelTest, TheGamePickerSetsTheLaunchersGameUnlessALaunchOrUpdateRuns) {
    struct Case {
        bool running;
        bool updating;
        bool enabled;
    };
    const Case cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "running " << c.running << ", updating " << c.updating);
        ScriptedShellModel::State next = shell.state;
        next.running = c.running;
        next.updateSessionActive = c.updating;
        // The first case switches the game to ATS, so it is put back each time; otherwise a
        // refused choice could not be told from an accepted one.
        next.game = GameKind::ets2;
        shell.apply(next);
        EXPECT_EQ(page().gamePickerEnabled(), c.enabled);
        // Index 1 is ATS and 0 is ETS2. The call is made even when the picker is disabled, so the
        // model itself has to refuse it.
        page().selectGame(1);
        EXPECT_EQ(shell.state.game, c.enabled ? GameKind::ats : GameKind::ets2);
        EXPECT_EQ(page().gameIndex(), c.enabled ? 1 : 0);
    }
    // The list holds both games: choosing one fetches nothing.
    EXPECT_EQ(list.refreshes, 0);
    // An index beyond the picker's rows chooses nothing.
    ScriptedShellModel::State idle = shell.state;
    // The last case left both flags set. Without clearing them the picker would be disabled, and
    // the calls below would be refused for that reason instead of for their index.
    idle.running = false;
    idle.updateSessionActive = false;
    shell.apply(idle);
    page().selectGame(2);
    page().selectGame(-1);
    EXPECT_EQ(shell.state.game, GameKind::ets2);
}

TEST_F(ServersPageModelTest, TheRefreshButtonsRequestOutlivesThePage) {
    list.holdRefreshes = true;
    // With the window already active, showing the page further down is enough to start the loop;
    // until then the only request is the button's.
    page().loop()->setWindowActive(true);
    page().refresh();
    EXPECT_TRUE(list.refreshInFlight());
    EXPECT_FALSE(page().refreshEnabled());
    // Showing and leaving the page ends only the loop's own wait.
    page().loop()->setShown(true);
    page().loop()->setShown(false);
    // Gives a cancellation that arrives through the event loop the chance to show up before the
    // counter is read.
    settle();
    EXPECT_EQ(list.cancelled, 0);
    EXPECT_TRUE(list.refreshInFlight());
    list.finishRefresh(listed({server(1, "ETS2", "A")}));
    EXPECT_TRUE(page().refreshEnabled());
    EXPECT_EQ(page().cards()->count(), 1);
}

TEST_F(ServersPageModelTest, TheFavouritesCardSaysWhyItHasNoRowsAndLeadsToTheServersPage) {
    struct Case {
        const char* what;
        ScriptedServerList::State state;
        QString emptyText;
        bool updatedRow;
    };
    // Built by hand because listed() would set an update time, which a list that was never fetched
    // doesn't have.
    ScriptedServerList::State failedFirst;
    failedFirst.failed = true;
    failedFirst.favorites = {1};
    const Case cases[] = {
        {"no favourites", listed({server(1, "ETS2", "A")}), L(QStringLiteral("favorites.empty")),
         false},
        {"favourites of the other game only", listed({server(1, "ATS", "A")}, {1}),
         L(QStringLiteral("favorites.unavailable")), false},
        {"favourites no longer listed", listed({server(1, "ETS2", "A")}, {8, 9}),
         L(QStringLiteral("favorites.unavailable")), false},
        {"the first refresh failed", failedFirst, L(QStringLiteral("favorites.unavailable")),
         false},
        {"a favourite listed", listed({server(1, "ETS2", "A")}, {1}), QString(), true},
    };
    // No favourites at all and favourites without a listed server give different texts. The update
    // time appears only beside a row: the first state carries 17:04 as well, yet its text stays
    // empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.apply(c.state);
        EXPECT_EQ(card().emptyText(), c.emptyText);
        EXPECT_EQ(card().updatedText(),
                  c.updatedRow ? L(QStringLiteral("servers.updated")) + " 17:04" : QString());
    }
    card().openServers();
    EXPECT_EQ(window().page(), LauncherPage::servers);
}

} // namespace
} // namespace hn::test
