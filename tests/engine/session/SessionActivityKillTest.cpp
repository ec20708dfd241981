#include "engine/session/SessionActivity.h"
#include "platform/core/FileUserDefaults.h"
#include "support/ForkedWork.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

const QDateTime opened = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
const QDateTime begun = opened.addSecs(600);

SessionActivity::Environment fixedEnvironment() {
    return {[] { return begun.addSecs(60); }, QStringLiteral("2.3.4"), QStringLiteral("TestOS 1"),
            QStringLiteral("/home/tester")};
}

// Where a session started at `started` is kept in a store.
struct Places {
    bool active = false;
    bool latest = false;
    bool history = false;
    bool anywhere() const { return active || latest || history; }
};

bool startedAt(const QByteArray& record, const QDateTime& started) {
    const auto session = PlaySession::fromJson(QJsonDocument::fromJson(record).object());
    return session && session->started == started;
}

Places placesOf(UserDefaults& store, const QDateTime& started) {
    Places places;
    places.active = startedAt(store.dataValue("session.active").value_or(""), started);
    places.latest = startedAt(store.dataValue("session.latest").value_or(""), started);
    for (const QJsonValue entry :
         QJsonDocument::fromJson(store.dataValue("session.history").value_or("")).array()) {
        const auto session = PlaySession::fromJson(entry);
        places.history = places.history || (session && session->started == started);
    }
    return places;
}

// The recorder killed at every step of every write of a start that recovers an open session
// and of a launch that then begins, fails and finishes: each session is always in the open,
// the latest or the history record, and in the history once it is no longer open.
TEST(SessionActivityKill, AKillAtAnyWriteLeavesEverySessionInOnePlace) {
    QTemporaryDir root;
    const QString path = root.filePath("defaults.json");
    {
        FileUserDefaults store(path);
        SessionActivity activity(store, fixedEnvironment());
        activity.setKeepHistory(true);
        activity.begin(GameKind::ets2, opened); // left open: the launcher "ended" here
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray start = file.readAll();
    file.close();

    bool begunSeen = false;
    const int kills = test::killAtEveryStep(
        [&] {
            QFile::remove(path);
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(start);
        },
        [&](int n) {
            test::killAtStep(n);
            FileUserDefaults store(path);
            SessionActivity activity(store, fixedEnvironment());
            activity.begin(GameKind::ats, begun);
            activity.transition(LaunchStage::steam);
            activity.finish(LaunchStage::failed, QStringLiteral("crashed"));
            return true;
        },
        [&](int n) {
            SCOPED_TRACE(n);
            FileUserDefaults store(path);
            const Places first = placesOf(store, opened);
            EXPECT_TRUE(first.anywhere());
            EXPECT_TRUE(first.active || first.history);
            const Places second = placesOf(store, begun);
            begunSeen = begunSeen || second.anywhere();
            if (begunSeen) {
                EXPECT_TRUE(second.anywhere());
                EXPECT_TRUE(second.active || second.history);
            }
            // What a kill left beside the store is gone once it is opened again.
            EXPECT_EQ(QDir(root.path()).entryList({"defaults.json.tmp-*"}, QDir::Files),
                      QStringList());
        });
    EXPECT_GT(kills, 0);
    EXPECT_TRUE(begunSeen);
    std::printf("[ killed ] %d times, once at every step of the recorder's writes\n", kills);
}

} // namespace
} // namespace hn
