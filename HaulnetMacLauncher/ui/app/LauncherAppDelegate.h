#pragma once

#include "platform/gui/AppShell.h"
#include "ui/viewmodels/ShellModel.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace hn {

class NotificationCenter;

// The application's ties to the desktop shell: the quick menu with one
// launch item per game, the answer when the user asks for the application
// with no window visible, and whether closing the last window quits.
//
// Closing the last window never ends a running launch: the application goes
// on until the launch ends. Where the desktop offers a way back to the window
// (a tray) it goes on after that too; elsewhere it quits then, as it does at
// once when no launch runs, unless the launch ended with a failure or an
// issue: then the window comes back to show it.
class LauncherAppDelegate : public QObject {
    Q_OBJECT
public:
    LauncherAppDelegate(AppShell& shell, NotificationCenter& center, QObject* parent = nullptr);

    // A weak reference: the delegate never keeps the model alive.
    void setModel(ShellModel* model);
    // Whether the launch that has just ended has something to show (a failure or an
    // issue); asked once everything of its end has been told.
    void setLaunchEndCheck(std::function<bool()> endedWithTrouble);
    ShellModel* model() const { return m_model; }

    // A new menu each time the shell asks for it.
    QList<ShellMenuItem> dockMenu() const;
    // The action of the item at `tag` (the game's index).
    void quickLaunch(int tag);
    // Closing the last window quits only where the shell offers no way back
    // to a window (no tray) and no launch runs.
    bool shouldTerminateAfterLastWindowClosed() const;
    bool handleReopen(bool hasVisibleWindows);
    // The user closed the last of the application's windows.
    void lastWindowClosed();
    // A later start of the program asked for the window (it then ends).
    void showForAnotherStart();

signals:
    // The window came back to show why the launch that ended behind it failed.
    void shownForLaunchTrouble();

private:
    bool quickLaunchAllowed() const;
    bool launchRunning() const;
    void bringForward();
    void quitIfNothingKeepsRunning();
    void closedLaunchEnded();

    AppShell& m_shell;
    NotificationCenter& m_center;
    QPointer<ShellModel> m_model;
    std::function<bool()> m_endedWithTrouble;
    // The last window was closed while a launch ran: its end decides.
    bool m_closedDuringLaunch = false;
    // That launch has ended; the decision waits for the rest of its end.
    bool m_endQueued = false;
};

} // namespace hn
