#include "engine/watchdog/FreezeWatchdog.h"

#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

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

    static FreezeWatchdog::Timing byHand(qint64 readBound = FreezeWatchdog::Timing{}.readBound) {
        FreezeWatchdog::Timing timing;
        timing.pollInterval = 1h;
        timing.readBound = readBound;
        return timing;
    }

    std::unique_ptr<FreezeWatchdog> make(int attempt = 0,
                                         FreezeWatchdog::Timing timing = byHand()) {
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

    // The watchdog reads off the main thread; these wait until what was started has come back.
    static void started(FreezeWatchdog& w) {
        w.start();
        ASSERT_TRUE(test::spinUntil([&] { return !w.isReading(); }));
    }
    static void polled(FreezeWatchdog& w) {
        w.poll();
        ASSERT_TRUE(test::spinUntil([&] { return !w.isReading(); }));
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
        started(*w);
        if (!c.content.isEmpty())
            write(gameLog(), c.content, c.modifiedAt);
        now = t0.addSecs(c.pollAt);
        polled(*w);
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
    started(*w);
    now = t0.addSecs(10);
    polled(*w);
    EXPECT_EQ(outcome, Outcome::none);

    write(clientDir() + "/client_old.txt", "[cb_radio] Speaker initialized\n", 5,
          QIODevice::Append); // not the newest: ignored
    polled(*w);
    EXPECT_EQ(outcome, Outcome::none);

    write(clientDir() + "/client_new.txt", "[client] Initializing gameplay\n", -50,
          QIODevice::Append);
    now = t0.addSecs(60); // the game log would count as frozen by now
    polled(*w);
    EXPECT_EQ(outcome, Outcome::loadedFromClient);
}

TEST_F(FreezeWatchdogTest, AClientLogCreatedAfterTheStartIsNotRead) {
    auto w = make();
    started(*w);
    write(clientDir() + "/client_late.txt", "[client] SteamID: 1\n", 2);
    now = t0.addSecs(3);
    polled(*w);
    EXPECT_EQ(outcome, Outcome::none);
}

TEST_F(FreezeWatchdogTest, AFreezeReportsItsAttemptAndTheRecoveriesStopAfterThree) {
    auto w = make(2);
    started(*w);
    write(gameLog(), kFreeze, 0);
    now = t0.addSecs(40);
    polled(*w);
    EXPECT_EQ(frozenAttempt, 2);
    EXPECT_EQ(FreezeWatchdog::recoveryAfter(0), 1);
    EXPECT_EQ(FreezeWatchdog::recoveryAfter(2), 3);
    EXPECT_EQ(FreezeWatchdog::recoveryAfter(3), std::nullopt);
}

TEST_F(FreezeWatchdogTest, EndsSilentlyWhenTheAttemptIsOverOrTheWindowHasPassed) {
    auto stale = make();
    started(*stale);
    write(gameLog(), "Map loaded\n", 1);
    live = false;
    now = t0.addSecs(3);
    polled(*stale);
    EXPECT_EQ(outcome, Outcome::none);
    EXPECT_FALSE(stale->isActive());

    live = true;
    QFile::remove(gameLog());
    now = t0;
    auto late = make();
    started(*late);
    now = t0.addSecs(239);
    polled(*late);
    EXPECT_TRUE(late->isActive());
    now = t0.addSecs(240);
    polled(*late);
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

// Anyone can put something else at a log's path, and a read of a FIFO without a writer never
// ends: the poll ends all the same, and the watchdog goes on with the next one.
TEST_F(FreezeWatchdogTest, AFifoAtTheGameLogsPathHoldsNothingUp) {
    const QByteArray fifo = QFile::encodeName(gameLog());
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const struct timeval modified[2] = {{t0.toSecsSinceEpoch() + 1, 0},
                                        {t0.toSecsSinceEpoch() + 1, 0}};
    ASSERT_EQ(::utimes(fifo.constData(), modified), 0); // during the attempt
    auto w = make();
    started(*w);
    now = t0.addSecs(40);
    polled(*w);
    EXPECT_EQ(outcome, Outcome::none);
    EXPECT_TRUE(w->isActive());

    ASSERT_TRUE(QFile::remove(gameLog()));
    write(gameLog(), "Map loaded\n", 1);
    polled(*w);
    EXPECT_EQ(outcome, Outcome::loadedFromGame);
}

TEST_F(FreezeWatchdogTest, AClientLogThatIsALinkToAFifoHoldsNothingUp) {
    const QString fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, clientDir() + "/client_fifo.txt"));
    auto w = make();
    started(*w);
    now = t0.addSecs(3);
    polled(*w);
    EXPECT_EQ(outcome, Outcome::none);
    EXPECT_TRUE(w->isActive());

    write(gameLog(), "Map loaded\n", 1);
    polled(*w);
    EXPECT_EQ(outcome, Outcome::loadedFromGame);
}

// A poll reads only what the log gained since the last one, and at most its bound: a large
// log is read a piece at a time, and no byte twice.
TEST_F(FreezeWatchdogTest, ALargeLogIsReadABoundedPieceAtATime) {
    const QByteArray log = QByteArray(9500, 'x') + "\nMap loaded\n";
    write(gameLog(), log, 1);
    auto w = make(0, byHand(1000));
    started(*w);
    now = t0.addSecs(3);
    int polls = 0;
    for (qint64 before = 0; outcome == Outcome::none && polls < 20; before = w->bytesRead()) {
        polled(*w);
        ++polls;
        EXPECT_LE(w->bytesRead() - before, 1000);
    }
    EXPECT_EQ(outcome, Outcome::loadedFromGame);
    EXPECT_EQ(polls, 10);
    EXPECT_EQ(w->bytesRead(), log.size());
}

// The log grows between two polls in the middle of a marker, or of the freeze pattern; what
// one poll saw stays seen when the next one reads only the rest.
TEST_F(FreezeWatchdogTest, WhatIsSplitBetweenTwoPollsIsFound) {
    struct Case {
        const char* name;
        bool clientLog;
        QByteArray first;
        QByteArray second;
        Outcome outcome;
    };
    const Case cases[] = {
        {"game marker", false, "00:01 Map lo", "aded\n", Outcome::loadedFromGame},
        {"client marker", true, "[client] Ste", "amID: 7\n", Outcome::loadedFromClient},
        {"freeze pattern", false, "[sys] Enforcing 'floor_re", "flection_quality' to 0\n",
         Outcome::frozen},
        {"freeze pattern seen first", false, kFreeze, "[sys] more\n", Outcome::frozen},
        {"a marker longer than a read", false, "x Set profile fin", "ished\n",
         Outcome::loadedFromGame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(gameLog());
        const QString clientLog = clientDir() + "/client_a.txt";
        QFile::remove(clientLog);
        write(clientLog, "earlier\n", -10);
        outcome = Outcome::none;
        now = t0;
        auto w = make(0, byHand(8));
        started(*w);
        const QString path = c.clientLog ? clientLog : gameLog();
        write(path, c.first, 1, QIODevice::Append);
        now = t0.addSecs(3);
        for (int i = 0; i < 8; ++i)
            polled(*w);
        EXPECT_EQ(outcome, Outcome::none);
        write(path, c.second, 1, QIODevice::Append);
        now = t0.addSecs(40);
        for (int i = 0; i < 8 && outcome == Outcome::none; ++i)
            polled(*w);
        EXPECT_EQ(outcome, c.outcome);
    }
}

// Until the poll has read all of the game log, a marker in what it has not read yet may still
// say that the game loaded: a freeze seen earlier is no freeze yet.
TEST_F(FreezeWatchdogTest, AFreezeCountsOnlyOnceAllOfTheGameLogIsRead) {
    write(gameLog(), kFreeze + QByteArray(100, 'x') + "\nMap loaded\n", 1);
    auto w = make(0, byHand(64));
    started(*w);
    now = t0.addSecs(40);
    polled(*w);
    EXPECT_EQ(outcome, Outcome::none);
    for (int i = 0; i < 4 && outcome == Outcome::none; ++i)
        polled(*w);
    EXPECT_EQ(outcome, Outcome::loadedFromGame);
}

// The game writes its log anew at each start: a log shorter than what was read is read from
// its start again, as if nothing of the earlier one had been.
TEST_F(FreezeWatchdogTest, AGameLogWrittenAnewIsReadFromItsStart) {
    const QByteArray frozen = QByteArray(100, 'x') + "\n" + kFreeze;
    struct Case {
        const char* name;
        QByteArray first;
        QByteArray anew;
        Outcome outcome;
    };
    const Case cases[] = {
        {"with a marker", frozen, "Map loaded\n", Outcome::loadedFromGame},
        {"without the freeze", frozen, "plain\n", Outcome::none},
        {"the old end joins nothing", QByteArray(100, 'x') + "\nMap lo", "aded\n", Outcome::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcome = Outcome::none;
        now = t0;
        auto w = make();
        started(*w);
        write(gameLog(), c.first, 1);
        now = t0.addSecs(3);
        polled(*w);
        write(gameLog(), c.anew, 2);
        now = t0.addSecs(40);
        polled(*w);
        EXPECT_EQ(outcome, c.outcome);
    }
}

} // namespace
} // namespace hn
