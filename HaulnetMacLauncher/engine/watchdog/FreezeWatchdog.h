#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace hn {

struct FreezeWatchdogTiming {
    std::chrono::milliseconds pollInterval{3000};
    std::chrono::seconds window{240}; // no poll starts once this has passed
    std::chrono::seconds freezeIdle{30};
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

    static Clock systemClock();

    // Chooses the client log and notes how long it is now, so only what the client writes
    // during this attempt counts; then polls.
    void start();
    void cancel();
    bool isActive() const { return m_timer.isActive(); }

    // One look at the logs; the timer calls it every poll interval.
    void poll();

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
    bool clientLogShowsLoad() const;
    enum class GameLog { nothing, loaded, frozen };
    GameLog readGameLog() const;

    Inputs m_inputs;
    std::function<bool()> m_isLive;
    Clock m_clock;
    Timing m_timing;
    QTimer m_timer;
    QDateTime m_started;
    std::optional<QString> m_clientLog;
    qint64 m_clientOffset = 0;
};

} // namespace hn
