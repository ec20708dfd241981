/*
 * Checks how the server list model keeps favourite ids: loading them from the user defaults,
 * toggling, replacing, and keeping them across a refresh. The tests write and read the stored list
 * directly through the fixture's defaults, past the model, so the model's set and the stored value
 * are checked apart. Models made by one test share those defaults, which lets a second model show
 * what a later start would load.
 */
#include "ServerListJson.h"
#include "ServerListTestSupport.h"
#include "kit/HttpsServer.h"
#include "platform/core/MemoryUserDefaults.h"
#include "services/servers/ServerListModel.h"
#include "support/QtEventLoop.h"

#include <QVariantList>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace hn {
namespace {

const QString key = QStringLiteral("favoriteServerIDs");

// Each element is stored as a qint64, and the type matters: a single text or boolean in the list
// makes the model refuse all of it.
QVariantList integers(const std::vector<qint64>& ids) {
    QVariantList list;
    for (const qint64 id : ids)
        list.append(id);
    return list;
}

// The second argument is a count and not an end: range(1, 150) gives 1 to 150.
std::vector<qint64> range(qint64 first, qint64 count) {
    std::vector<qint64> ids(static_cast<std::size_t>(count));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

QSet<qint64> setOf(const std::vector<qint64>& ids) {
    return QSet<qint64>(ids.begin(), ids.end());
}

class ServerFavorites : public testing::Test {
protected:
    static void SetUpTestSuite() { test::coreApplication(); }

    // Every call makes a new model over the same defaults, so calling it again after a change
    // reads back what was stored.
    std::unique_ptr<ServerListModel> model() {
        return std::make_unique<ServerListModel>(
            defaults,
            ServerListModel::Options{QString(), ServerListModel::requestLimits(), time.clock()});
    }

    void store(const QVariant& value) { defaults.setValue(key, value); }

    MemoryUserDefaults defaults;
    test::ServerListClock time;
};

TEST_F(ServerFavorites, LoadsOnlyAUsableStoredListWithinItsBounds) {
    // Ids below 1 are skipped before the limit of 100 is applied, so 50 zeros ahead of 1 to 100
    // cost nothing. Duplicates do take places: after 99 fives the 6 is the hundredth id and the 7
    // is dropped, which leaves {5, 6}.
    const struct {
        const char* name;
        QVariant stored;
        QSet<qint64> favorites;
    } cases[] = {
        {"missing", QVariant(), {}},
        {"mixed", integers({3, 0, -2, 3, 7}), {3, 7}},
        {"oneText", QVariantList{qint64(3), QStringLiteral("7")}, {}},
        {"oneBoolean", QVariantList{qint64(3), true}, {}},
        {"notAList", qint64(3), {}},
        {"aText", QStringLiteral("3,7"), {}},
        {"first100Of150", integers(range(1, 150)), setOf(range(1, 100))},
        {"zerosDoNotCount", integers([] {
             std::vector<qint64> ids(50, 0);
             for (const qint64 id : range(1, 100))
                 ids.push_back(id);
             return ids;
         }()),
         setOf(range(1, 100))},
        {"duplicatesTakePlaces",
         integers([] {
             std::vector<qint64> ids(99, 5);
             ids.push_back(6);
             ids.push_back(7);
             return ids;
         }()),
         {5, 6}},
    };
    for (const auto& c : cases) {
        defaults.remove(key);
        // An invalid QVariant stands for a missing entry, so nothing is stored and the key stays
        // removed.
        if (c.stored.isValid())
            store(c.stored);
        const QVariantMap before = defaults.snapshot();
        EXPECT_EQ(model()->favorites(), c.favorites) << c.name;
        EXPECT_EQ(defaults.snapshot(), before) << c.name << ": loading rewrote the store";
    }
}

TEST_F(ServerFavorites, ToggleAddsOrRemovesAndStoresTheSortedSet) {
    store(integers({9, 4}));
    auto list = model();
    int changes = 0;
    QObject::connect(list.get(), &ServerListModel::favoritesChanged, [&] { ++changes; });

    // Ids below 1 must neither write nor signal. The stored order 9, 4 would turn into 4, 9 on a
    // write, so the next check notices even a rewrite of the same set.
    list->toggleFavorite(0);
    list->toggleFavorite(-3);
    EXPECT_EQ(defaults.value(key), QVariant(integers({9, 4}))) << "an id below 1 wrote";
    EXPECT_EQ(changes, 0);

    list->toggleFavorite(7);
    EXPECT_EQ(list->favorites(), (QSet<qint64>{4, 7, 9}));
    EXPECT_TRUE(list->isFavorite(7));
    // A QSet has no order of its own, so the list is sorted before it is stored, and equal sets
    // give equal stored values.
    EXPECT_EQ(defaults.value(key), QVariant(integers({4, 7, 9})));

    list->toggleFavorite(9);
    EXPECT_EQ(list->favorites(), (QSet<qint64>{4, 7}));
    EXPECT_FALSE(list->isFavorite(9));
    EXPECT_EQ(defaults.value(key), QVariant(integers({4, 7})));
    EXPECT_EQ(changes, 2);
}

TEST_F(ServerFavorites, AFullSetTakesNoNewIdButIsStoredAgain) {
    std::vector<qint64> descending = range(1, 100);
    // The ids are stored in descending order so that a rewrite can be seen: the refused 500 leaves
    // the set as it was, yet the stored list comes back ascending.
    std::reverse(descending.begin(), descending.end());
    store(integers(descending));
    auto list = model();

    list->toggleFavorite(500);
    EXPECT_EQ(list->favorites(), setOf(range(1, 100)));
    EXPECT_EQ(defaults.value(key), QVariant(integers(range(1, 100))));

    // Removing one id frees a place, so the 500 refused before is now taken and the set is back at
    // 100.
    list->toggleFavorite(100);
    list->toggleFavorite(500);
    EXPECT_TRUE(list->isFavorite(500));
    EXPECT_EQ(list->favorites().size(), 100);
}

TEST_F(ServerFavorites, ReplaceKeepsTheFirst100UsableIds) {
    store(integers({42}));
    const struct {
        const char* name;
        std::vector<qint64> ids;
        QSet<qint64> favorites;
    } cases[] = {
        {"first100Of120", range(1, 120), setOf(range(1, 100))},
        {"empty", {}, {}},
        {"oneRepeated", std::vector<qint64>(100, 8), {8}},
        {"unusableSkipped", {0, -1, 12, 11}, {11, 12}},
    };
    for (const auto& c : cases) {
        // Each new model starts with what the case before it stored, so the replacement has to
        // drop the old ids and not add to them.
        auto list = model();
        list->replaceFavorites(QList<qint64>(c.ids.begin(), c.ids.end()));
        EXPECT_EQ(list->favorites(), c.favorites) << c.name;
        std::vector<qint64> sorted(c.favorites.begin(), c.favorites.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(defaults.value(key), QVariant(integers(sorted))) << c.name;
        EXPECT_EQ(model()->favorites(), c.favorites) << c.name << ": not read back";
    }
}

TEST_F(ServerFavorites, OutliveTheServersTheyName) {
    testkit::HttpsServer server;
    server.serveFile("/v2/servers", test::serverList({test::ServerJson{.id = 1}}));
    // Id 99 names no server in the answer. The refresh must not prune it from the set or the
    // store, and it can still be removed by a toggle.
    store(integers({1, 99}));
    auto list = std::make_unique<ServerListModel>(
        defaults, ServerListModel::Options{"127.0.0.1:" + QString::number(server.port()),
                                           ServerListModel::requestLimits(), time.clock()});
    // Must be set before refresh(), or the connection to the test server would not be trusted.
    list->setSslConfiguration(test::trustingTestServers(server));

    QFuture<void> call = list->refresh();
    ASSERT_TRUE(test::spinUntil([&] { return call.isFinished(); }));
    ASSERT_EQ(list->servers().size(), 1);
    EXPECT_EQ(list->favorites(), (QSet<qint64>{1, 99}));
    EXPECT_EQ(defaults.value(key), QVariant(integers({1, 99})));
    list->toggleFavorite(99);
    EXPECT_EQ(list->favorites(), (QSet<qint64>{1}));
}

} // namespace
} // namespace hn
