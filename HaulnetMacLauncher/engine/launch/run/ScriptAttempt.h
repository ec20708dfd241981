#pragma once

#include "engine/launch/ConsoleDecoder.h"
#include "engine/launch/run/LaunchRunHost.h"
#include "engine/probe/BottleLaunchMode.h"
#include "engine/watchdog/FreezeWatchdog.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace hn {

class LaunchStatusMonitor;
class PtyProcess;

// One attempt of the launch script: the script file, its process in a pseudo-terminal with
// the decoder of its output, the status-file monitor and the freeze watchdog. It reports
// what they see and decides nothing; once cancelled it reports nothing more.
class ScriptAttempt : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        LaunchPlaces places;
        QStringList arguments;
        BottleLaunchMode mode = BottleLaunchMode::coldStart;
        int number = 0; // 0 for the first attempt of a launch, 1 to 3 for recoveries
        std::chrono::milliseconds statusInterval{};
        FreezeWatchdog::Timing watchdog{};
        FreezeWatchdog::Clock clock;
    };

    // `isLive` tells the monitor and the watchdog whether the launch still runs;
    // `processOwner` keeps a script process that is left to end by itself.
    ScriptAttempt(Inputs inputs, std::function<bool()> isLive, QObject* processOwner,
                  QObject* parent = nullptr);
    ~ScriptAttempt() override;

    // Writes the script and starts it with its monitor and watchdog. What the platform said
    // about the step that failed, when one did.
    std::optional<QString> start();
    // The attempt is over: its last console lines are reported, the monitor and the
    // watchdog stop, and the script process is left to end by itself.
    void close();
    // Stops everything; the script process is terminated and its end is no news.
    void cancel();
    void stopWatchdog();

    int number() const { return m_inputs.number; }

signals:
    void output(const QString& text);
    void endedWithStatus(int exitCode);
    void endedWithoutStatus();
    void gameLoaded(hn::FreezeWatchdog::LoadSource source);
    void froze(int attempt);

private:
    void takeProcessEnd(PtyProcess* process);
    void startMonitor(const class LaunchFiles& files);
    void startWatchdog();

    Inputs m_inputs;
    std::function<bool()> m_isLive;
    QObject* m_processOwner;
    // Each is dropped with deleteLater, since it may be the sender of the signal that ends it.
    QPointer<PtyProcess> m_process;
    ConsoleDecoder m_decoder;
    QPointer<LaunchStatusMonitor> m_monitor;
    QPointer<FreezeWatchdog> m_watchdog;
};

} // namespace hn
