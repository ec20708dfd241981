#pragma once

#include <QObject>

namespace hn {

class UserDefaults;

// The two window options of a game run: hide the launcher once the game has
// loaded, and show it again when the run ends. Every assignment is published
// and stored at once, also when the value does not change.
class WindowPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hideOnLaunch READ hideOnLaunch WRITE setHideOnLaunch NOTIFY hideOnLaunchChanged)
    Q_PROPERTY(
        bool restoreOnExit READ restoreOnExit WRITE setRestoreOnExit NOTIFY restoreOnExitChanged)

public:
    explicit WindowPreferences(UserDefaults& defaults, QObject* parent = nullptr);
    explicit WindowPreferences(QObject* parent = nullptr); // the standard store

    bool hideOnLaunch() const { return m_hideOnLaunch; }
    void setHideOnLaunch(bool hide);
    bool restoreOnExit() const { return m_restoreOnExit; }
    void setRestoreOnExit(bool restore);

    static const QString hideKey;    // "hideOnGameLaunch"
    static const QString restoreKey; // "restoreAfterGameExit"

    // The options as `defaults` holds them now: hiding is off and restoring on unless a
    // Boolean says otherwise.
    static bool storedHideOnLaunch(const UserDefaults& defaults);
    static bool storedRestoreOnExit(const UserDefaults& defaults);

signals:
    void hideOnLaunchChanged(bool hide);
    void restoreOnExitChanged(bool restore);

private:
    UserDefaults& m_defaults;
    bool m_hideOnLaunch;
    bool m_restoreOnExit;
};

} // namespace hn
