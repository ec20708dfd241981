/*
 * Keeps a tray menu in step with the program by rebuilding it from callbacks: once in setMenu,
 * then at each opening, with the show-window and quit items last. Without a system tray the menu
 * object still exists, but hasMenu is false and nothing refills it on opening. The window calls
 * work on Qt's top-level windows, and hide remembers what it hid so that unhide can bring back
 * just those.
 */
#include "platform/gui/TrayAppShell.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

namespace hn {

TrayAppShell::TrayAppShell(const QString& iconPath, const QString& toolTip, Titles titles,
                           QObject* parent)
    : QObject(parent), m_menu(std::make_unique<QMenu>()), m_titles(std::move(titles)) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(QIcon(iconPath), this);
    m_tray->setToolTip(toolTip);
    // The tray icon does not take ownership of the menu; m_menu keeps it.
    m_tray->setContextMenu(m_menu.get());
    // The menu is made anew each time it opens, so its items show the state
    // of that moment, as a dock menu does.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayAppShell::rebuildMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is the plain click; the context click that opens the menu must not
                // reopen the window too.
                if (reason == QSystemTrayIcon::Trigger)
                    reopen();
            });
    m_tray->show();
}

// Defined here because deleting m_menu needs the full QMenu type, which the header only declares.
TrayAppShell::~TrayAppShell() = default;

bool TrayAppShell::hasMenu() const {
    return m_tray != nullptr;
}

void TrayAppShell::setMenu(MenuBuilder build, MenuHandler chosen) {
    m_build = std::move(build);
    m_chosen = std::move(chosen);
    // Filled at once, so menu() has its items before the first opening.
    rebuildMenu();
}

void TrayAppShell::setReopenHandler(ReopenHandler reopen) {
    m_reopen = std::move(reopen);
}

void TrayAppShell::rebuildMenu() {
    // Also deletes the old actions, and their connections with them.
    m_menu->clear();
    const QList<ShellMenuItem> items = m_build ? m_build() : QList<ShellMenuItem>{};
    for (int i = 0; i < items.size(); ++i) {
        QAction* action = m_menu->addAction(items[i].title);
        action->setEnabled(items[i].enabled);
        // The index is that of the list built just now; the menu's own items come after it and
        // never reach m_chosen.
        connect(action, &QAction::triggered, this, [this, i] {
            if (m_chosen)
                m_chosen(i);
        });
    }
    m_menu->addSeparator();
    const auto title = [](const std::function<QString()>& text) {
        return text ? text() : QString();
    };
    connect(m_menu->addAction(title(m_titles.showWindow)), &QAction::triggered, this,
            &TrayAppShell::reopen);
    // As the dock menu's own quit item does, this one ends the application
    // even with no window open.
    connect(m_menu->addAction(title(m_titles.quit)), &QAction::triggered, this,
            &TrayAppShell::terminate);
}

void TrayAppShell::reopen() {
    if (m_reopen)
        m_reopen();
    // Comes after the handler, so a window it has just shown can be the one activated.
    activate();
}

void TrayAppShell::hide() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            // Windows already hidden are not recorded, so unhide leaves them alone. A second hide
            // finds nothing visible and keeps the list.
            m_hidden.append(window);
            window->hide();
        }
    }
}

void TrayAppShell::unhide() {
    for (const QPointer<QWindow>& window : std::as_const(m_hidden)) {
        // The pointer is null when the window was destroyed while hidden.
        if (window)
            window->show();
    }
    m_hidden.clear();
}

void TrayAppShell::activate() {
    if (QWindow* window = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()
                                                         : firstMainCapableWindow())
        window->requestActivate();
}

bool TrayAppShell::hasVisibleWindows() const {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Window)
            return true;
    }
    return false;
}

QWindow* TrayAppShell::firstMainCapableWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Window && window->transientParent() == nullptr)
            return window;
    }
    return nullptr;
}

void TrayAppShell::terminate() {
    QCoreApplication::quit();
}

bool TrayAppShell::bringMainWindowToFront() {
    QWindow* window = firstMainCapableWindow();
    if (!window)
        return false;
    window->show();
    window->raise();
    window->requestActivate();
    return true;
}

} // namespace hn
