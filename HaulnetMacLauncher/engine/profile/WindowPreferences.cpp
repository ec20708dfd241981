/*
 * Keeps two window flags in memory and in the defaults store. Both are read once at construction,
 * so a later change made directly in the store does not reach this object; the static readers show
 * the stored state at the time of the call.
 */
#include "engine/profile/WindowPreferences.h"

#include "platform/core/UserDefaults.h"

namespace hn {

const QString WindowPreferences::hideKey = QStringLiteral("hideOnGameLaunch");
const QString WindowPreferences::restoreKey = QStringLiteral("restoreAfterGameExit");

WindowPreferences::WindowPreferences(QObject* parent)
    : WindowPreferences(UserDefaults::standard(), parent) {}

WindowPreferences::WindowPreferences(UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_hideOnLaunch(storedHideOnLaunch(defaults)),
      m_restoreOnExit(storedRestoreOnExit(defaults)) {}

bool WindowPreferences::storedHideOnLaunch(const UserDefaults& defaults) {
    return defaults.boolValue(hideKey);
}

bool WindowPreferences::storedRestoreOnExit(const UserDefaults& defaults) {
    // Restoring is the default: only a stored Boolean turns it off.
    const QVariant restore = defaults.value(restoreKey);
    // The type is tested before the value, so a stored number 0 does not switch restoring off.
    return restore.typeId() == QMetaType::Bool ? restore.toBool() : true;
}

void WindowPreferences::setHideOnLaunch(bool hide) {
    // The field is set before the signal, so a directly connected slot already reads the new value
    // from the getter, while the store still holds the old one.
    m_hideOnLaunch = hide;
    emit hideOnLaunchChanged(hide);
    m_defaults.setValue(hideKey, hide);
}

void WindowPreferences::setRestoreOnExit(bool restore) {
    m_restoreOnExit = restore;
    emit restoreOnExitChanged(restore);
    m_defaults.setValue(restoreKey, restore);
}

} // namespace hn
