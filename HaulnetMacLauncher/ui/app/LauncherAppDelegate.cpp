#include "ui/app/LauncherAppDelegate.h"

#include "engine/l10n/L.h"
#include "ui/app/NotificationCenter.h"

namespace hn {

LauncherAppDelegate::LauncherAppDelegate(AppShell& shell, NotificationCenter& center,
                                         QObject* parent)
    : QObject(parent), m_shell(shell), m_center(center) {
    m_shell.setMenu([this] { return dockMenu(); }, [this](int tag) { quickLaunch(tag); });
    m_shell.setReopenHandler([this] { handleReopen(m_shell.hasVisibleWindows()); });
}

bool LauncherAppDelegate::quickLaunchAllowed() const {
    return m_model && !m_model->isBusy();
}

QList<ShellMenuItem> LauncherAppDelegate::dockMenu() const {
    QList<ShellMenuItem> items;
    const bool enabled = quickLaunchAllowed();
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
    m_shell.unhide();
    m_shell.activate();
    m_shell.bringMainWindowToFront();
    m_center.post(Notifications::launcherQuickLaunch,
                  QVariant::fromValue(games[static_cast<size_t>(tag)]));
}

bool LauncherAppDelegate::handleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows)
        m_shell.bringMainWindowToFront();
    return true;
}

} // namespace hn
