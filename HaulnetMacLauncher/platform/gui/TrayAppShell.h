#pragma once

#include "platform/gui/AppShell.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWindow;

namespace hn {

// AppShell on a Linux desktop: the quick menu is the menu of a tray icon when
// the desktop has a tray, and a click on the icon stands for a click on the
// dock icon, as does the menu's item that shows the window (a tray may offer
// only its menu). Needs a QApplication (the menu is a widget).
class TrayAppShell final : public QObject, public AppShell {
    Q_OBJECT
public:
    // The titles of the menu's own items, read each time the menu opens.
    struct Titles {
        std::function<QString()> showWindow;
        std::function<QString()> quit;
    };

    // `icon` is the tray icon's image (any format QIcon reads); the menu ends
    // with an item that shows the window and a quit item.
    TrayAppShell(const QString& iconPath, const QString& toolTip, Titles titles,
                 QObject* parent = nullptr);
    ~TrayAppShell() override;

    bool hasMenu() const override;
    void setMenu(MenuBuilder build, MenuHandler chosen) override;
    void setReopenHandler(ReopenHandler reopen) override;

    void hide() override;
    void unhide() override;
    void activate() override;
    bool hasVisibleWindows() const override;
    bool bringMainWindowToFront() override;
    void terminate() override;

    // The menu the tray shows (made even where there is no tray).
    QMenu& menu() const { return *m_menu; }

    // The window bringMainWindowToFront would pick, or null.
    static QWindow* firstMainCapableWindow();

private:
    void rebuildMenu();
    // What a click on the dock icon does: the application comes forward, and the reopen
    // handler brings a window back when none is visible.
    void reopen();

    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    Titles m_titles;
    MenuBuilder m_build;
    MenuHandler m_chosen;
    ReopenHandler m_reopen;
    QList<QPointer<QWindow>> m_hidden;
};

} // namespace hn
