/*
 * Stores the menu and reopen callbacks the program hands in and runs them when a test calls
 * openMenu, choose or reopen. The window calls change plain flags that the test can also set or
 * read directly.
 */
#include "platform/fakes/FakeAppShell.h"

namespace hn {

void FakeAppShell::setMenu(MenuBuilder build, MenuHandler chosen) {
    m_build = std::move(build);
    m_chosen = std::move(chosen);
}

void FakeAppShell::hide() {
    calls << QStringLiteral("hide");
    windowsVisible = false;
}

void FakeAppShell::unhide() {
    calls << QStringLiteral("unhide");
    // With no main window and nothing visible the flag stays false, so a closed window does not
    // come back by unhiding.
    windowsVisible = windowsVisible || mainWindowExists;
}

void FakeAppShell::activate() {
    calls << QStringLiteral("activate");
}

bool FakeAppShell::bringMainWindowToFront() {
    calls << QStringLiteral("front");
    if (mainWindowExists)
        windowsVisible = true;
    if (mainWindowExists && mainWindow)
        mainWindow->show();
    return mainWindowExists;
}

QList<ShellMenuItem> FakeAppShell::openMenu() const {
    return m_build ? m_build() : QList<ShellMenuItem>{};
}

void FakeAppShell::choose(int index) {
    // Built afresh, so the index and enabled state are judged as of this moment.
    const QList<ShellMenuItem> items = openMenu();
    if (index >= 0 && index < items.size() && items[index].enabled && m_chosen)
        m_chosen(index);
}

void FakeAppShell::reopen() {
    if (m_reopen)
        m_reopen();
}

} // namespace hn
