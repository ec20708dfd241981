#pragma once

#include "platform/gui/AppShell.h"

#include <QObject>
#include <QPointer>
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
    // `icon` is the tray icon's image (any format QIcon reads).
    explicit TrayAppShell(const QString& iconPath, const QString& toolTip,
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

    // The window bringMainWindowToFront would pick, or null.
    static QWindow* firstMainCapableWindow();

private:
    void rebuildMenu();

    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    MenuBuilder m_build;
    MenuHandler m_chosen;
    ReopenHandler m_reopen;
    QList<QPointer<QWindow>> m_hidden;
};

} // namespace hn
