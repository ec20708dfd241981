// The servers page and the games page's favourites card in the real window,
// driven by clicks as a user drives them, over a scripted server list.
#include "engine/l10n/L.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/servers/FavoriteButton.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

using test::MainWindowDriver;

TruckServer server(qint64 id, const QString& game, const QString& name) {
    return TruckServer(id, game, name, true, 120, 0, 3000, std::nullopt);
}

class ServerPagesWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }

    void list(QList<TruckServer> servers) {
        ScriptedServerList::State state;
        state.servers = std::move(servers);
        state.updated = QDateTime::currentDateTime();
        state.stale = false;
        driver.servers.apply(state);
    }
    void openPage(LauncherPage page) {
        const QVariantMap entry = driver.shell().pages().at(LauncherPages::index(page)).toMap();
        QQuickItem* button =
            driver.control(entry.value(QStringLiteral("title")).toString(), "title");
        ASSERT_NE(button, nullptr);
        driver.click(button);
        ASSERT_EQ(driver.shell().page(), page);
    }
    // The star of the shown card or row of the server `name`, when it reads
    // `favorite`.
    QQuickItem* star(bool favorite, const QString& name) {
        const QList<QQuickItem*> rows = driver.items([&](QQuickItem* item) {
            return item->property("starHint").isValid() && item->property("name") == name &&
                   test::driver_detail::shown(item);
        });
        if (rows.size() != 1)
            return nullptr;
        return driver.control(FavoriteButton::hint(favorite, name), "text", rows.constFirst());
    }
    // Visible texts that read `text`.
    int textsShowing(const QString& text) {
        return int(driver
                       .items([&](QQuickItem* item) {
                           return item->inherits("QQuickText") &&
                                  test::driver_detail::shown(item) &&
                                  item->property("text") == text;
                       })
                       .size());
    }
    // Every server card the page has made, shown or kept for reuse.
    int cardsMade() {
        return int(driver
                       .items([](QQuickItem* item) {
                           return item->objectName() == QLatin1String("serverStar");
                       })
                       .size());
    }

    MainWindowDriver driver;
};

TEST_F(ServerPagesWindowTest, AServerStarredOnTheServersPageIsOnTheGamesPageCardUntilUnstarred) {
    list({server(1, "ETS2", "Simulation 1"), server(2, "ETS2", "Promods Europe"),
          server(3, "ATS", "Arcade US")});
    ASSERT_TRUE(driver.open());
    EXPECT_EQ(textsShowing(L(QStringLiteral("favorites.empty"))), 1);

    openPage(LauncherPage::servers);
    EXPECT_EQ(star(false, "Arcade US"), nullptr) << "the other game's server has no card";
    QQuickItem* add = star(false, "Promods Europe");
    ASSERT_NE(add, nullptr);
    driver.click(add);
    EXPECT_EQ(driver.servers.state.favorites, QSet<qint64>{2});
    EXPECT_NE(star(true, "Promods Europe"), nullptr) << "the star is filled at once";

    openPage(LauncherPage::games);
    EXPECT_EQ(textsShowing("Promods Europe"), 1);
    EXPECT_EQ(textsShowing("Simulation 1"), 0);
    EXPECT_EQ(textsShowing(L(QStringLiteral("favorites.empty"))), 0);
    QQuickItem* remove = star(true, "Promods Europe");
    ASSERT_NE(remove, nullptr);
    driver.click(remove);
    EXPECT_TRUE(driver.servers.state.favorites.isEmpty());
    EXPECT_EQ(textsShowing("Promods Europe"), 0);
    EXPECT_EQ(textsShowing(L(QStringLiteral("favorites.empty"))), 1);

    // The card's button leads back to the page, where the star is empty again.
    QQuickItem* manage = driver.control(L(QStringLiteral("favorites.manage")));
    ASSERT_NE(manage, nullptr);
    driver.click(manage);
    EXPECT_EQ(driver.shell().page(), LauncherPage::servers);
    EXPECT_NE(star(false, "Promods Europe"), nullptr);
}

TEST_F(ServerPagesWindowTest, TheServersPageMakesOnlyTheCardsInViewOfTwoThousand) {
    QList<TruckServer> servers;
    for (qint64 id = 1; id <= 2000; ++id)
        servers << server(id, "ETS2", QStringLiteral("Server %1").arg(id));
    list(servers);
    ASSERT_TRUE(driver.open());
    openPage(LauncherPage::servers);
    const int atTop = cardsMade();
    EXPECT_GT(atTop, 0);
    EXPECT_LT(atTop, 40);
    EXPECT_NE(star(false, "Server 1"), nullptr);

    // At the far end of the list the last server is there, and still only
    // a window's worth of cards.
    QQuickItem* scroller = driver.named(QStringLiteral("serverList"));
    ASSERT_NE(scroller, nullptr);
    QMetaObject::invokeMethod(scroller, "positionViewAtEnd");
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_NE(star(false, "Server 2000"), nullptr);
    EXPECT_LT(cardsMade(), 40);
}

TEST_F(ServerPagesWindowTest, ThePagesLoopRunsWhileThePageIsShownAndLeavingItCancelsItsRequest) {
    list({server(1, "ETS2", "Simulation 1")});
    driver.servers.holdRefreshes = true;
    ASSERT_TRUE(driver.open());
    // No favourites: the games page's card asks for nothing.
    EXPECT_EQ(driver.servers.refreshes, 0);
    openPage(LauncherPage::servers);
    EXPECT_EQ(driver.servers.refreshes, 1);
    EXPECT_TRUE(driver.servers.refreshInFlight());
    QQuickItem* refresh = driver.named(QStringLiteral("refreshServers"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled()) << "the button waits for the request in flight";

    openPage(LauncherPage::games);
    EXPECT_EQ(driver.servers.cancelled, 1);
    EXPECT_FALSE(driver.servers.refreshInFlight());
    // The hidden page takes no click, so its button is read from the page's
    // model: it would take one again.
    const QList<QQuickItem*> pages = driver.items([](QQuickItem* item) {
        return QByteArray(item->metaObject()->className()).startsWith("ServersView");
    });
    ASSERT_EQ(pages.size(), 1);
    QObject* model = pages.constFirst()->property("model").value<QObject*>();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->property("refreshEnabled").toBool());
    EXPECT_FALSE(refresh->isEnabled()) << "a button of a hidden page takes a click";
}

} // namespace
} // namespace hn
