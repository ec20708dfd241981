#pragma once

#include "platform/gui/AppShell.h"
#include "ui/viewmodels/ShellModel.h"

#include <QObject>
#include <QPointer>

namespace hn {

class NotificationCenter;

// The application's ties to the desktop shell: the quick menu with one
// launch item per game, the answer when the user asks for the application
// with no window visible, and whether closing the last window quits.
class LauncherAppDelegate : public QObject {
    Q_OBJECT
public:
    LauncherAppDelegate(AppShell& shell, NotificationCenter& center, QObject* parent = nullptr);

    // A weak reference: the delegate never keeps the model alive.
    void setModel(ShellModel* model) { m_model = model; }
    ShellModel* model() const { return m_model; }

    // A new menu each time the shell asks for it.
    QList<ShellMenuItem> dockMenu() const;
    // The action of the item at `tag` (the game's index).
    void quickLaunch(int tag);
    // Closing the last window quits only where the shell offers no way back
    // to a window (no tray).
    bool shouldTerminateAfterLastWindowClosed() const { return !m_shell.hasMenu(); }
    bool handleReopen(bool hasVisibleWindows);

private:
    bool quickLaunchAllowed() const;

    AppShell& m_shell;
    NotificationCenter& m_center;
    QPointer<ShellModel> m_model;
};

} // namespace hn
