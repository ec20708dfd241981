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
// dock icon. Needs a QApplication (the menu is a widget).
class TrayAppShell final : public QObject, public AppShell {
    Q_OBJECT
public:
    // `icon` is the tray icon's image (any format QIcon reads); the menu ends
    // with a quit item titled `quitTitle()` (read each time the menu opens).
    TrayAppShell(const QString& iconPath, const QString& toolTip,
                 std::function<QString()> quitTitle, QObject* parent = nullptr);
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

    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    std::function<QString()> m_quitTitle;
    MenuBuilder m_build;
    MenuHandler m_chosen;
    ReopenHandler m_reopen;
    QList<QPointer<QWindow>> m_hidden;
};

} // namespace hn
