/*
 * Decides what the application does when its last window closes, and serves the shell's quick
 * menu. A close during a launch only sets m_closedDuringLaunch; when the model then reports that
 * the launch stopped, closedLaunchEnded() is queued and either brings the window back or lets
 * quitIfNothingKeepsRunning() decide. Quick launches go out as notifications.
 */
#include "ui/app/LauncherAppDelegate.h"

#include "engine/l10n/L.h"
#include "ui/app/NotificationCenter.h"

#include <utility>

namespace hn {

LauncherAppDelegate::LauncherAppDelegate(AppShell& shell, NotificationCenter& center,
                                         QObject* parent)
    : QObject(parent), m_shell(shell), m_center(center) {
    m_shell.setMenu([this] { return dockMenu(); }, [this](int tag) { quickLaunch(tag); });
    m_shell.setReopenHandler([this] { handleReopen(m_shell.hasVisibleWindows()); });
}

void LauncherAppDelegate::setModel(ShellModel* model) {
    // The old model's connection is dropped first, so its state changes can no longer start the
    // end decision.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &ShellModel::stateChanged, this, [this] {
            // The exchange comes last, so m_endQueued is set only when a call really is queued;
            // further state changes before that call runs add no second one.
            if (!m_closedDuringLaunch || launchRunning() || std::exchange(m_endQueued, true))
                return;
            // A launch tells its issue and its session's end after it stops running.
            QMetaObject::invokeMethod(this, &LauncherAppDelegate::closedLaunchEnded,
                                      Qt::QueuedConnection);
        });
}

void LauncherAppDelegate::setLaunchEndCheck(std::function<bool()> endedWithTrouble) {
    m_endedWithTrouble = std::move(endedWithTrouble);
}

bool LauncherAppDelegate::quickLaunchAllowed() const {
    return m_model && !m_model->isBusy();
}

bool LauncherAppDelegate::launchRunning() const {
    return m_model && m_model->isRunning();
}

bool LauncherAppDelegate::shouldTerminateAfterLastWindowClosed() const {
    return !m_shell.hasMenu() && !launchRunning();
}

QList<ShellMenuItem> LauncherAppDelegate::dockMenu() const {
    QList<ShellMenuItem> items;
    const bool enabled = quickLaunchAllowed();
    // Items follow the order of allCases(), which quickLaunch() uses to turn a tag back into a
    // game: tag 0 is the first.
    for (GameKind game : GameKinds::allCases())
        items.append({L(QStringLiteral("dock.launch"), GameKinds::rawValue(game)), enabled});
    return items;
}

void LauncherAppDelegate::quickLaunch(int tag) {
    // The menu may have been opened before the state changed: test again.
    if (!quickLaunchAllowed())
        return;
    const auto& games = GameKinds::allCases();
    if (tag < 0 || tag >= static_cast<int>(games.size()))
        return;
    bringForward();
    m_center.post(Notifications::launcherQuickLaunch,
                  QVariant::fromValue(games[static_cast<size_t>(tag)]));
}

void LauncherAppDelegate::bringForward() {
    m_shell.unhide();
    m_shell.activate();
    m_shell.bringMainWindowToFront();
}

void LauncherAppDelegate::showForAnotherStart() {
    bringForward();
}

void LauncherAppDelegate::lastWindowClosed() {
    m_closedDuringLaunch = launchRunning();
    quitIfNothingKeepsRunning();
}

void LauncherAppDelegate::closedLaunchEnded() {
    m_endQueued = false;
    // Another launch may have started before the queued call ran; m_closedDuringLaunch then stays
    // set, and the end of that launch is judged instead.
    if (!m_closedDuringLaunch || launchRunning())
        return;
    // Without a tray nothing would ever show what went wrong.
    if (!m_shell.hasMenu() && !m_shell.hasVisibleWindows() && m_endedWithTrouble &&
        m_endedWithTrouble()) {
        m_closedDuringLaunch = false;
        bringForward();
        emit shownForLaunchTrouble();
        return;
    }
    quitIfNothingKeepsRunning();
}

void LauncherAppDelegate::quitIfNothingKeepsRunning() {
    // Leaves m_closedDuringLaunch as it is, so the decision is only put off.
    if (launchRunning())
        return;
    m_closedDuringLaunch = false;
    // The window may have come back meanwhile (the tray, a later start).
    if (shouldTerminateAfterLastWindowClosed() && !m_shell.hasVisibleWindows())
        m_shell.terminate();
}

bool LauncherAppDelegate::handleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows)
        m_shell.bringMainWindowToFront();
    return true;
}

} // namespace hn
