/*
 * Shows the current game's settings to QML and lets them change only while the shell allows it.
 * Reads go straight to the settings model; each setter checks enabled() itself and then passes the
 * value on. Signals from the shell and the settings model are merged into changed(), so a view
 * needs to follow only that one.
 */
#include "ui/viewmodels/settings/GameProfileView.h"

#include "engine/profile/GameProfile.h"
#include "ui/viewmodels/PickerRows.h"
#include "ui/viewmodels/ShellModel.h"
#include "ui/viewmodels/settings/SettingsModel.h"

namespace hn {

GameProfileView::GameProfileView(ShellModel& shell, SettingsModel& settings, QObject* parent)
    : QObject(parent), m_shell(shell), m_settings(settings) {
    connect(&m_shell, &ShellModel::stateChanged, this, &GameProfileView::changed);
    connect(&m_shell, &ShellModel::gameChanged, this, &GameProfileView::changed);
    connect(&m_settings, &SettingsModel::changed, this, &GameProfileView::changed);
    // The window options live outside the profile store; a save after each
    // change of either keeps the current game's profile in step with them.
    connect(&m_settings, &SettingsModel::windowOptionsChanged, this, [this] {
        // Saved before changed() goes out, so views read again only after the save call has
        // returned.
        m_settings.saveGameProfile();
        emit changed();
    });
}

// One of the three conditions is enough to lock the settings.
bool GameProfileView::enabled() const {
    return !(m_shell.isRunning() || m_shell.updateSessionActive() ||
             m_shell.hasPendingCompatibility());
}

QString GameProfileView::gameName() const {
    return GameKinds::rawValue(m_shell.game());
}

QStringList GameProfileView::sizes() const {
    return GameProfile::sizes();
}

bool GameProfileView::skipIntro() const {
    return m_settings.skipIntro();
}

// Rows keep the order of sizes(), which sizeIndex() and chooseSize() rely on to match a row with
// its size.
QVariantList GameProfileView::sizeOptions() const {
    QVariantList rows;
    for (const QString& size : sizes())
        rows << PickerRows::pickerItemRow(size, size);
    return rows;
}

// Gives -1 when the stored size is not among those offered.
int GameProfileView::sizeIndex() const {
    return int(sizes().indexOf(desktopSize()));
}

// Goes through setDesktopSize(), so a choice made while the settings are locked is dropped there.
void GameProfileView::chooseSize(int index) {
    const QStringList all = sizes();
    if (index >= 0 && index < all.size())
        setDesktopSize(all[index]);
}

QString GameProfileView::desktopSize() const {
    return m_settings.desktopSize();
}

bool GameProfileView::hideOnLaunch() const {
    return m_settings.hideOnLaunch();
}

bool GameProfileView::restoreOnExit() const {
    return m_settings.restoreOnExit();
}

// A fixed caption, neither translated nor read from the settings.
QString GameProfileView::backendCaption() {
    return QStringLiteral("D3DMetal + MSync \u2022 DirectX 11");
}

void GameProfileView::setSkipIntro(bool skip) {
    if (enabled())
        m_settings.setSkipIntro(skip);
}

// Only a size from the list is accepted; other text leaves the stored size unchanged.
void GameProfileView::setDesktopSize(const QString& size) {
    if (enabled() && GameProfile::sizes().contains(size))
        m_settings.setDesktopSize(size);
}

void GameProfileView::setHideOnLaunch(bool hide) {
    if (enabled())
        m_settings.setHideOnLaunch(hide);
}

void GameProfileView::setRestoreOnExit(bool restore) {
    if (enabled())
        m_settings.setRestoreOnExit(restore);
}

} // namespace hn
