#pragma once

#include "platform/gui/AppShell.h"

#include <QPointer>
#include <QStringList>
#include <QWindow>

namespace hn {

// AppShell for tests: no desktop, every call recorded in `calls` by name, and
// the menu kept so a test can open it and pick an item.
class FakeAppShell final : public AppShell {
public:
    bool menuAvailable = true;
    bool windowsVisible = true;
    bool mainWindowExists = true;
    // The real window that bringing the main window to the front shows, when the test has one.
    QPointer<QWindow> mainWindow;
    QStringList calls;

    bool hasMenu() const override { return menuAvailable; }
    void setMenu(MenuBuilder build, MenuHandler chosen) override;
    void setReopenHandler(ReopenHandler reopen) override { m_reopen = std::move(reopen); }

    void hide() override;
    void unhide() override;
    void activate() override;
    bool hasVisibleWindows() const override { return windowsVisible; }
    bool bringMainWindowToFront() override;
    void terminate() override { calls << QStringLiteral("terminate"); }

    // What the user sees when the menu opens now.
    QList<ShellMenuItem> openMenu() const;
    // The user picks item `index` (only enabled items can be picked).
    void choose(int index);
    // The user asks for the application while it shows no window.
    void reopen();

private:
    MenuBuilder m_build;
    MenuHandler m_chosen;
    ReopenHandler m_reopen;
};

} // namespace hn
