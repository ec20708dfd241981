#include "engine/watchdog/FreezeWatchdog.h"

#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

using namespace std::chrono_literals;

enum class Outcome { none, loadedFromClient, loadedFromGame, frozen };

// A temporary Documents layout, a clock the test moves, and a watchdog whose timer never
// fires on its own: the test calls poll() itself.
class FreezeWatchdogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::coreApplication();
        QDir(dir.path()).mkpath("logs");
        t0 = QDateTime::currentDateTimeUtc().addSecs(-3600);
        now = t0;
    }

    QString gameLog() const { return dir.path() + "/game.log.txt"; }
    QString clientDir() const { return dir.path() + "/logs"; }

    void write(const QString& path, const QByteArray& content, int modifiedAt,
               QIODevice::OpenMode mode = QIODevice::WriteOnly) {
        QFile f(path);
        ASSERT_TRUE(f.open(mode));
        f.write(content);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t0.addSecs(modifiedAt), QFileDevice::FileModificationTime));
    }

    std::unique_ptr<FreezeWatchdog> make(int attempt = 0) {
        FreezeWatchdog::Timing timing;
        timing.pollInterval = 1h;
        auto w = std::make_unique<FreezeWatchdog>(
            FreezeWatchdog::Inputs{gameLog(), clientDir(), attempt}, [this] { return live; },
            [this] { return now; }, timing);
        QObject::connect(
            w.get(), &FreezeWatchdog::gameLoaded, [this](FreezeWatchdog::LoadSource s) {
                outcome = s == FreezeWatchdog::LoadSource::clientLog ? Outcome::loadedFromClient
                                                                     : Outcome::loadedFromGame;
            });
        QObject::connect(w.get(), &FreezeWatchdog::startupFroze, [this](int a) {
            outcome = Outcome::frozen;
            frozenAttempt = a;
        });
        return w;
    }

    QTemporaryDir dir;
    QDateTime t0;
    QDateTime now;
    bool live = true;
    Outcome outcome = Outcome::none;
    int frozenAttempt = -1;
};

const QByteArray kFreeze = "[sys] Enforcing 'floor_reflection_quality' to 0\n";

TEST_F(FreezeWatchdogTest, ReadsTheGameLogOfThisAttempt) {
    struct Case {
        const char* name;
        QByteArray content; // empty: no game log
        int modifiedAt;     // seconds after the watchdog's start
        int pollAt;
        Outcome outcome;
    };
    const Case cases[] = {
        {"loaded", "00:01 Map loaded\n", 1, 3, Outcome::loadedFromGame},
        {"each game marker counts", "Desktop screen config switched", 1, 3,
         Outcome::loadedFromGame},
        {"log older than the start", "Map loaded\n", -10, 3, Outcome::none},
        {"no game log", "", 0, 3, Outcome::none},
        {"freeze, idle 29 s", kFreeze, 1, 30, Outcome::none},
        {"freeze, idle 30 s", kFreeze, 1, 31, Outcome::frozen},
        {"freeze and a marker", kFreeze + "Set profile finished\n", 1, 60, Outcome::loadedFromGame},
        {"not UTF-8", "Map loaded \xff\n", 1, 3, Outcome::none},
    };
    for (const Case& c : cases) {
        QFile::remove(gameLog());
        outcome = Outcome::none;
        now = t0;
        auto w = make();
        w->start();
        if (!c.content.isEmpty())
            write(gameLog(), c.content, c.modifiedAt);
        now = t0.addSecs(c.pollAt);
        w->poll();
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(w->isActive(), c.outcome == Outcome::none) << c.name;
    }
}

TEST_F(FreezeWatchdogTest, CountsOnlyWhatTheNewestClientLogGainsAndAsksItFirst) {
    write(clientDir() + "/client_old.txt", "[client] SteamID: 1\n", -100);
    write(clientDir() + "/client_new.txt", "[client] SteamID: 1\n", -50); // marker from before
    write(clientDir() + "/server_x.txt", "", -10);
    write(clientDir() + "/client_x.log", "", -10);
    write(gameLog(), kFreeze, 1);
    auto w = make();
    w->start();
    now = t0.addSecs(10);
    w->poll();
    EXPECT_EQ(outcome, Outcome::none);

    write(clientDir() + "/client_old.txt", "[cb_radio] Speaker initialized\n", 5,
          QIODevice::Append); // not the newest: ignored
    w->poll();
    EXPECT_EQ(outcome, Outcome::none);

    write(clientDir() + "/client_new.txt", "[client] Initializing gameplay\n", -50,
          QIODevice::Append);
    now = t0.addSecs(60); // the game log would count as frozen by now
    w->poll();
    EXPECT_EQ(outcome, Outcome::loadedFromClient);
}

TEST_F(FreezeWatchdogTest, AClientLogCreatedAfterTheStartIsNotRead) {
    auto w = make();
    w->start();
    write(clientDir() + "/client_late.txt", "[client] SteamID: 1\n", 2);
    now = t0.addSecs(3);
    w->poll();
    EXPECT_EQ(outcome, Outcome::none);
}

TEST_F(FreezeWatchdogTest, AFreezeReportsItsAttemptAndTheRecoveriesStopAfterThree) {
    auto w = make(2);
    w->start();
    write(gameLog(), kFreeze, 0);
    now = t0.addSecs(40);
    w->poll();
    EXPECT_EQ(frozenAttempt, 2);
    EXPECT_EQ(FreezeWatchdog::recoveryAfter(0), 1);
    EXPECT_EQ(FreezeWatchdog::recoveryAfter(2), 3);
    EXPECT_EQ(FreezeWatchdog::recoveryAfter(3), std::nullopt);
}

TEST_F(FreezeWatchdogTest, EndsSilentlyWhenTheAttemptIsOverOrTheWindowHasPassed) {
    auto stale = make();
    stale->start();
    write(gameLog(), "Map loaded\n", 1);
    live = false;
    now = t0.addSecs(3);
    stale->poll();
    EXPECT_EQ(outcome, Outcome::none);
    EXPECT_FALSE(stale->isActive());

    live = true;
    QFile::remove(gameLog());
    now = t0;
    auto late = make();
    late->start();
    now = t0.addSecs(239);
    late->poll();
    EXPECT_TRUE(late->isActive());
    now = t0.addSecs(240);
    late->poll();
    EXPECT_FALSE(late->isActive());
    EXPECT_EQ(outcome, Outcome::none);
}

TEST_F(FreezeWatchdogTest, TheTimerPollsOnItsOwn) {
    FreezeWatchdog::Timing fast;
    fast.pollInterval = 1ms;
    bool loaded = false;
    FreezeWatchdog w(
        {gameLog(), clientDir(), 0}, [] { return true; }, FreezeWatchdog::systemClock(), fast);
    QObject::connect(&w, &FreezeWatchdog::gameLoaded, [&] { loaded = true; });
    w.start();
    write(gameLog(), "Map loaded\n", 3600 + 5); // a little after the real now
    EXPECT_TRUE(test::spinUntil([&] { return loaded; }));
}

} // namespace
} // namespace hn
