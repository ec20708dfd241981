/*
 * Polls a launch attempt's status file on a timer and ends with at most one signal per start, or
 * with none once the attempt is no longer live.
 */
#include "engine/launch/LaunchStatusMonitor.h"

namespace hn {

LaunchStatusMonitor::LaunchStatusMonitor(LaunchFiles files, std::function<bool()> isLive,
                                         std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_files(std::move(files)), m_isLive(std::move(isLive)) {
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &LaunchStatusMonitor::poll);
}

void LaunchStatusMonitor::start() {
    m_timer.start();
}

void LaunchStatusMonitor::cancel() {
    m_timer.stop();
}

void LaunchStatusMonitor::poll() {
    if (!m_isLive()) {
        cancel();
        return;
    }
    const std::optional<int> status = m_files.readStatus();
    if (!status)
        return;
    // Stopped before the signal goes out, so a slot that calls scriptEnded() finds the monitor
    // inactive and gets no second report.
    cancel();
    emit statusRead(*status);
}

void LaunchStatusMonitor::scriptEnded() {
    if (!isActive())
        return;
    if (!m_isLive()) {
        cancel();
        return;
    }
    if (m_files.readStatus())
        return;
    cancel();
    emit endedWithoutStatus();
}

} // namespace hn
