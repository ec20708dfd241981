/*
 * Checks what the server rows show on the servers page and on the favourites card, two models fed
 * by the same scripted list and shell. Tests apply a state and read one role back from top to
 * bottom, so the expected lists also fix the row order. The page keeps the servers of the selected
 * game, and the card keeps those of them that are favourites. In the other direction, a press on a
 * star goes through a row to the list's favourites, and both models follow from there.
 */
#include "ServersFixture.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/servers/FavoriteButton.h"

#include <QSignalSpy>

namespace hn::test {
namespace {

class ServerRowsTest : public ServersFixture {
protected:
    // What the rows of `rows` show in `role`, top to bottom.
    static QVariantList column(const ServerRows& rows, ServerRows::Role role) {
        QVariantList values;
        for (int row = 0; row < rows.rowCount(); ++row)
            values << rows.data(rows.index(row), role);
        return values;
    }
    static QStringList names(const ServerRows& rows) {
        QStringList result;
        for (const QVariant& name : column(rows, ServerRows::nameRole))
            result << name.toString();
        return result;
    }

    // The ids are out of order, so list order can't be mistaken for id order: Simulation 1 (7)
    // comes before Promods (5). "ETS2 " and "ats" differ from the real codes only by a blank and
    // by case, and belong to neither game.
    const QList<TruckServer> mixed{
        server(7, "ETS2", "Simulation 1"), server(3, "ATS", "Arcade US"),
        server(5, "ETS2", "Promods"),      server(9, "ETS2 ", "Trailing blank"),
        server(4, "ats", "lower case"),    server(2, "ATS", "Event US", false),
    };
};

TEST_F(ServerRowsTest, CardsAreTheSelectedGamesServersInListOrderAndFavouritesOnlyNarrowTheCard) {
    struct Case {
        GameKind game;
        QSet<qint64> favorites;
        QStringList cards;
        QStringList favoriteRows;
    };
    // Being offline doesn't remove a row: Event US (2) is offline and still appears on both sides.
    // The favourites are an unordered set, so the order of the card's rows has to come from the
    // list, as {7, 3, 2} giving Arcade US and then Event US shows.
    const Case cases[] = {
        {GameKind::ets2, {}, {"Simulation 1", "Promods"}, {}},
        {GameKind::ats, {}, {"Arcade US", "Event US"}, {}},
        // A favourite of the other game, or of a code written otherwise,
        // is no row of this game's card.
        {GameKind::ets2, {5, 3, 9}, {"Simulation 1", "Promods"}, {"Promods"}},
        {GameKind::ats, {5, 2, 4}, {"Arcade US", "Event US"}, {"Event US"}},
        {GameKind::ats, {7, 3, 2}, {"Arcade US", "Event US"}, {"Arcade US", "Event US"}},
    };
    // Builds the views before any state is applied, so that even the first case tests rows that
    // follow a change, not rows filled on construction.
    page();
    for (const Case& c : cases) {
        SCOPED_TRACE(GameKinds::rawValue(c.game).toStdString());
        ScriptedShellModel::State next = shell.state;
        next.game = c.game;
        shell.apply(next);
        list.apply(listed(mixed, c.favorites));
        EXPECT_EQ(names(*page().cards()), c.cards);
        EXPECT_EQ(names(*card().rows()), c.favoriteRows);
    }
}

TEST_F(ServerRowsTest, ACardReadsStaleOnlyAfterAFailureAFavouriteWheneverTheListIsStale) {
    struct Case {
        const char* what;
        bool failed;
        bool stale;
        const char* cardState;
        QColor cardDot;
        const char* favoriteState;
    };
    // The two views part only in the middle row: when the list is old but no refresh failed, the
    // card still reads online with a green dot while the favourite already reads stale.
    const Case cases[] = {
        {"current", false, false, "servers.online", LauncherStyle::green(), "servers.online"},
        {"merely old", false, true, "servers.online", LauncherStyle::green(), "servers.stale"},
        {"failed", true, true, "servers.stale", LauncherStyle::muted(), "servers.stale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server is made a favourite so that it has a row in both models.
        ScriptedServerList::State state = listed({server(1, "ETS2", "Up")}, {1});
        state.failed = c.failed;
        state.stale = c.stale;
        list.apply(state);
        EXPECT_EQ(column(*page().cards(), ServerRows::stateTextRole),
                  QVariantList{L(QString::fromLatin1(c.cardState))});
        EXPECT_EQ(column(*page().cards(), ServerRows::dotColorRole), QVariantList{c.cardDot});
        EXPECT_EQ(column(*card().rows(), ServerRows::stateTextRole),
                  QVariantList{L(QString::fromLatin1(c.favoriteState))});
    }
    // An offline server that is current: red dot, offline text on both.
    list.apply(listed({server(1, "ETS2", "Down", false)}, {1}));
    EXPECT_EQ(column(*page().cards(), ServerRows::dotColorRole), QVariantList{QColor(Qt::red)});
    EXPECT_EQ(column(*page().cards(), ServerRows::stateTextRole),
              QVariantList{L(QStringLiteral("servers.offline"))});
    EXPECT_EQ(column(*card().rows(), ServerRows::stateTextRole),
              QVariantList{L(QStringLiteral("servers.offline"))});
}

TEST_F(ServerRowsTest, FiguresAreShownAsPlainNumbersTheCardSpacedTheFavouriteCompact) {
    // The last three arguments are players, queue and maximum, in that order: Big has 2500 of 3000
    // players and 12345 waiting.
    list.apply(listed({server(1, "ETS2", "Big", true, 2500, 12345, 3000),
                       server(2, "ETS2", "Over", true, 150, 0, 100),
                       server(3, "ETS2", "None", true, 0, 3, 0)},
                      {1, 2, 3}));
    EXPECT_EQ(column(*page().cards(), ServerRows::playersTextRole),
              (QVariantList{"2500 / 3000", "150 / 100", "0 / 0"}));
    EXPECT_EQ(column(*card().rows(), ServerRows::playersTextRole),
              (QVariantList{"2500/3000", "150/100", "0/0"}));
    EXPECT_EQ(column(*page().cards(), ServerRows::queueTextRole),
              (QVariantList{L(QStringLiteral("servers.queue"), 12345),
                            L(QStringLiteral("servers.queue"), 0),
                            L(QStringLiteral("servers.queue"), 3)}));
    // The fill is players divided by maximum, held within 0 to 1. Over has 150 of 100, which would
    // be 1.5 and must give 1; None has a maximum of 0 and must give 0, not the result of dividing
    // by zero.
    const QVariantList fill = column(*page().cards(), ServerRows::occupancyRole);
    EXPECT_DOUBLE_EQ(fill[0].toDouble(), 2500.0 / 3000.0);
    EXPECT_DOUBLE_EQ(fill[1].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(fill[2].toDouble(), 0.0);
}

TEST_F(ServerRowsTest, TheStarFollowsTheFavouritesAndSaysWhatAPressDoes) {
    EXPECT_EQ(FavoriteButton::symbol(true), "star.fill");
    EXPECT_EQ(FavoriteButton::symbol(false), "star");
    EXPECT_EQ(FavoriteButton::hint(true, "Sim 1"), L(QStringLiteral("favorites.remove"), "Sim 1"));
    EXPECT_EQ(FavoriteButton::hint(false, "Sim 1"), L(QStringLiteral("favorites.add"), "Sim 1"));
    // The two comparisons above would still pass if both keys gave the same text, so the
    // difference is checked on its own.
    EXPECT_NE(FavoriteButton::hint(false, "Sim 1"), FavoriteButton::hint(true, "Sim 1"));

    // The ids 11 and 12 are unlike the row numbers 0 and 1, so a press that passed on the row
    // instead of the id would show in the favourites.
    list.apply(listed({server(11, "ETS2", "Sim 1"), server(12, "ETS2", "Sim 2")}, {12}));
    ServerRows& cards = *page().cards();
    EXPECT_EQ(column(cards, ServerRows::starSymbolRole), (QVariantList{"star", "star.fill"}));
    EXPECT_EQ(
        column(cards, ServerRows::starHintRole),
        (QVariantList{FavoriteButton::hint(false, "Sim 1"), FavoriteButton::hint(true, "Sim 2")}));

    // A press on a card's star reaches the list with the server's id, and
    // the star and the card's rows follow at once.
    cards.toggleFavorite(0);
    EXPECT_EQ(list.state.favorites, (QSet<qint64>{11, 12}));
    EXPECT_EQ(column(cards, ServerRows::favoriteRole), (QVariantList{true, true}));
    EXPECT_EQ(names(*card().rows()), (QStringList{"Sim 1", "Sim 2"}));
    // The press above gave the card a second row, so row 1 is now Sim 2, and pressing its star
    // takes id 12 out again.
    card().rows()->toggleFavorite(1);
    EXPECT_EQ(list.state.favorites, (QSet<qint64>{11}));
    EXPECT_EQ(names(*card().rows()), (QStringList{"Sim 1"}));
    EXPECT_EQ(column(cards, ServerRows::starSymbolRole), (QVariantList{"star.fill", "star"}));
    // A row that is not there presses nothing.
    cards.toggleFavorite(2);
    cards.toggleFavorite(-1);
    EXPECT_EQ(list.state.favorites, (QSet<qint64>{11}));
}

TEST_F(ServerRowsTest, ARefreshWithTheSameServersKeepsTheRowsAndANewServerRebuildsThem) {
    list.apply(listed({server(1, "ETS2", "A", true, 10), server(2, "ETS2", "B", true, 20)}));
    ServerRows& cards = *page().cards();
    // The spies start after the first list is in place, so filling the rows initially isn't
    // counted.
    QSignalSpy resets(&cards, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&cards, &QAbstractItemModel::dataChanged);
    // The ids and their order are the same and only figures and the online flag differ, so the
    // rows stay and announce changed data. A model reset would make an attached view discard its
    // state for them.
    list.apply(listed({server(1, "ETS2", "A", true, 11), server(2, "ETS2", "B", false, 0)}));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_GE(changes.size(), 1);
    EXPECT_EQ(column(cards, ServerRows::playersTextRole), (QVariantList{"11 / 100", "0 / 100"}));

    // Server 3 arrives between the two known ones, so the rows are rebuilt in the new list order,
    // with exactly one reset since the spy started.
    list.apply(listed({server(1, "ETS2", "A"), server(3, "ETS2", "C"), server(2, "ETS2", "B")}));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(names(cards), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(cards.count(), 3);
}

TEST_F(ServerRowsTest, GameCodesAndTheLastUpdateRow) {
    EXPECT_EQ(ServerRows::gameCode(GameKind::ets2), "ETS2");
    EXPECT_EQ(ServerRows::gameCode(GameKind::ats), "ATS");
    // The 59 seconds show that the time is cut to the minute and not rounded: 17:04:59 reads
    // 17:04, not 17:05.
    const QDateTime at(QDate(2026, 3, 1), QTime(17, 4, 59));
    EXPECT_EQ(ServerRows::updatedText(at, QLocale(QLocale::German, QLocale::Germany)),
              L(QStringLiteral("servers.updated")) + " 17:04");
    EXPECT_EQ(ServerRows::updatedText(at, QLocale(QLocale::Hungarian, QLocale::Hungary)),
              L(QStringLiteral("servers.updated")) + " 17:04");
    // Without a time the whole text is empty, label included.
    EXPECT_EQ(ServerRows::updatedText(QDateTime(), QLocale(QLocale::German)), "");
}

} // namespace
} // namespace hn::test
