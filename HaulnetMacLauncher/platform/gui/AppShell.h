#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace hn {

// One entry of the application's quick menu (the dock menu on macOS).
struct ShellMenuItem {
    QString title;
    bool enabled = false;

    friend bool operator==(const ShellMenuItem&, const ShellMenuItem&) = default;
};

// The application object's desktop services that the launcher needs: a quick
// menu that is rebuilt each time it opens, hiding and showing the windows,
// bringing the main window forward, and a "reopen" answer when the user asks
// for the application while no window is visible.
class AppShell {
public:
    using MenuBuilder = std::function<QList<ShellMenuItem>()>;
    using MenuHandler = std::function<void(int index)>;
    using ReopenHandler = std::function<void()>;

    virtual ~AppShell() = default;

    // Whether the desktop offers a place for the quick menu. Without one the
    // user has no way back to a closed window, so the application must quit
    // with its last window.
    virtual bool hasMenu() const = 0;
    // `build` runs each time the menu is about to open; `chosen` receives the
    // index of the item the user picked.
    virtual void setMenu(MenuBuilder build, MenuHandler chosen) = 0;
    virtual void setReopenHandler(ReopenHandler reopen) = 0;

    virtual void hide() = 0;
    virtual void unhide() = 0;
    virtual void activate() = 0;
    virtual bool hasVisibleWindows() const = 0;
    // Shows and raises the first window that can be a main window (a plain
    // top-level window, not a dialog or a popup of another window). False when
    // there is none.
    virtual bool bringMainWindowToFront() = 0;
    // The platform's quit command: the application ends, whatever runs.
    virtual void terminate() = 0;
};

} // namespace hn
