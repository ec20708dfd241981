#pragma once

#include "engine/launch/LaunchFiles.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace hn {

// Watches the status file of one launch attempt. The script's exit trap writes the exit
// status there; the monitor looks every `interval` and reports the first valid status
// once. It ends by itself, silently, as soon as `isLive` says the attempt is no longer
// the current one.
class LaunchStatusMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInterval{2000};

    LaunchStatusMonitor(LaunchFiles files, std::function<bool()> isLive,
                        std::chrono::milliseconds interval = defaultInterval,
                        QObject* parent = nullptr);

    // The first look comes one interval after the start.
    void start();
    void cancel();
    bool isActive() const { return m_timer.isActive(); }

    // The script process has ended. A valid status is left to the next pass. Without one
    // the script can no longer write it (a status file that exists but is empty or broken
    // would otherwise keep the attempt running for ever), so the attempt has ended without
    // a status.
    void scriptEnded();

signals:
    void statusRead(int exitCode);
    void endedWithoutStatus();

private:
    void poll();

    LaunchFiles m_files;
    std::function<bool()> m_isLive;
    QTimer m_timer;
};

} // namespace hn
