#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace hn {

struct FreezeWatchdogTiming {
    std::chrono::milliseconds pollInterval{3000};
    std::chrono::seconds window{240}; // no poll starts once this has passed
    std::chrono::seconds freezeIdle{30};
    // How much of each log one poll reads at most: a log of any size costs a poll no more
    // than this, and a large one is read over several polls.
    qint64 readBound = 8 * 1024 * 1024;
};

struct FreezeWatchdogInputs {
    QString gameLogPath;
    QString clientLogDirectory;
    int attempt = 0; // 0 for the first attempt of a launch, 1 to 3 for recoveries
};

// Tells a successful start of the game from its one known loading freeze, by polling the
// multiplayer client's newest log and the game's own log of one launch attempt. It only
// observes and reports; the launcher model acts on the reports (marks the session loaded,
// or restarts the attempt in recovery mode, or gives up after the last recovery).
//
// The logs are read off the main thread, only as regular files (anyone can put a FIFO or a
// link at their paths, and a read of those may never end), and each poll reads only what they
// gained since the last one, up to a bound.
class FreezeWatchdog : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    using Timing = FreezeWatchdogTiming;
    using Inputs = FreezeWatchdogInputs;

    enum class LoadSource { clientLog, gameLog };

    // Recovery attempts after a freeze before the launch is given up.
    static constexpr int recoveryAttempts = 3;

    FreezeWatchdog(Inputs inputs, std::function<bool()> isLive, Clock clock = systemClock(),
                   Timing timing = {}, QObject* parent = nullptr);
    ~FreezeWatchdog() override;

    static Clock systemClock();

    // Chooses the client log and notes how long it is now, so only what the client writes
    // during this attempt counts; then polls.
    void start();
    void cancel();
    bool isActive() const { return m_timer.isActive(); }

    // One look at the logs; the timer calls it every poll interval. It starts the reads and
    // returns; a poll while a read is still under way is skipped.
    void poll();
    // Whether the start's look at the client log or a poll's reads are still under way.
    bool isReading() const { return m_reading; }
    // How many bytes of the logs the polls have read so far.
    qint64 bytesRead() const { return m_bytesRead; }

    int attempt() const { return m_inputs.attempt; }
    // The attempt a freeze of `attempt` restarts with, or none after the last recovery.
    static std::optional<int> recoveryAfter(int attempt);

    // The newest "client_*.txt" in `directory` (by content modification date; the first
    // listed wins a tie), or none.
    static std::optional<QString> newestClientLog(const QString& directory);

    static const QStringList& clientLogMarkers();
    static const QStringList& gameLogMarkers();
    static const QString& freezePattern();

signals:
    void gameLoaded(hn::FreezeWatchdog::LoadSource source);
    void startupFroze(int attempt);

private:
    class Logs;
    struct Look;
    void take(const Look& look);
    bool frozen(const Look& look) const;

    Inputs m_inputs;
    std::function<bool()> m_isLive;
    Clock m_clock;
    Timing m_timing;
    QTimer m_timer;
    QDateTime m_started;
    // Only the reading job touches the logs' state while it runs; it is shared so that it
    // outlives a watchdog dropped in the middle of a read.
    std::shared_ptr<Logs> m_logs;
    bool m_reading = false;
    // Counts the starts and ends, so that a read started before one is dropped.
    int m_generation = 0;
    qint64 m_bytesRead = 0;
};

} // namespace hn
