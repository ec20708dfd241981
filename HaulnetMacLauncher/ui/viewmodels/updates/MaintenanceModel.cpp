/*
 * Turns the state of the update service and of the shell into texts and enable flags for QML, and
 * passes presses on to the service. Signals from both sources are merged into one changed signal,
 * upon which QML reads the properties again. The handlers for automatic updates, channel choice,
 * checking and backup test the same rule that their control shows, so a late press is dropped. The
 * only state held here is whether the beta confirmation is open.
 */
#include "ui/viewmodels/updates/MaintenanceModel.h"

#include "engine/l10n/L.h"
#include "services/updates/AppUpdates.h"
#include "ui/viewmodels/PickerRows.h"
#include "ui/viewmodels/ShellModel.h"

namespace hn {

MaintenanceModel::MaintenanceModel(AppUpdates& updates, ShellModel& model, QObject* parent)
    : QObject(parent), m_updates(updates), m_model(model) {
    // The list compiles only while the five signals have the same member pointer type; one with
    // other arguments needs its own connect.
    for (auto signal :
         {&AppUpdates::canCheckChanged, &AppUpdates::automaticChanged, &AppUpdates::busyChanged,
          &AppUpdates::messageChanged, &AppUpdates::channelChanged})
        connect(&m_updates, signal, this, &MaintenanceModel::changed);
    // The rules for channel, check and backup also depend on the shell, so its changes must reach
    // QML too.
    connect(&m_model, &ShellModel::stateChanged, this, &MaintenanceModel::changed);
}

QString MaintenanceModel::explanation() const {
    return m_updates.configured() ? L(QStringLiteral("update.explanation"))
                                  : L(QStringLiteral("update.unconfigured"));
}

bool MaintenanceModel::automatic() const {
    return m_updates.automatic();
}

bool MaintenanceModel::automaticEnabled() const {
    return m_updates.configured() && !m_updates.busy();
}

QVariantList MaintenanceModel::channels() const {
    QVariantList rows;
    for (UpdateChannel channel : UpdateChannels::allCases())
        rows << PickerRows::pickerItemRow(UpdateChannels::rawValue(channel),
                                          UpdateChannels::title(channel));
    return rows;
}

// The index is a position in the rows of channels(), so 1 holds only while beta is second in
// allCases().
int MaintenanceModel::channelIndex() const {
    return m_updates.channel() == UpdateChannel::beta ? 1 : 0;
}

bool MaintenanceModel::channelEnabled() const {
    return !m_updates.busy() && !m_model.isRunning() && !m_model.setupActive() &&
           !m_model.hasPendingCompatibility();
}

QString MaintenanceModel::channelHelp() const {
    return L(UpdateChannels::helpKey(m_updates.channel()));
}

bool MaintenanceModel::checkEnabled() const {
    return m_updates.canCheck() && !m_model.isRunning() && !m_model.setupActive();
}

bool MaintenanceModel::backupEnabled() const {
    return !m_updates.busy() && !m_model.isRunning();
}

QString MaintenanceModel::backupsLocation() const {
    return L(QStringLiteral("update.backups.location"), m_updates.backupRoot());
}

QString MaintenanceModel::message() const {
    return m_updates.message() ? m_updates.message()->text() : QString();
}

bool MaintenanceModel::busy() const {
    return m_updates.busy();
}

void MaintenanceModel::setAutomatic(bool automatic) {
    if (automaticEnabled())
        m_updates.setAutomatic(automatic);
}

// An index outside the list, such as -1 for no selection, is dropped before it is used on
// allCases().
void MaintenanceModel::chooseChannel(int index) {
    if (!channelEnabled() || index < 0 || index >= int(UpdateChannels::allCases().size()))
        return;
    const UpdateChannel channel = UpdateChannels::allCases()[size_t(index)];
    // Beta only opens the confirmation here. The service keeps its channel, so channelIndex()
    // stays at 0 if stable was set, until enableBetaChannel() runs.
    if (channel == UpdateChannel::beta)
        setConfirmBeta(true);
    else
        m_updates.setChannel(channel);
}

// Works only while the confirmation is open. The flag is lowered before the channel is set, so a
// second press returns early.
void MaintenanceModel::enableBetaChannel() {
    if (!m_confirmBeta)
        return;
    setConfirmBeta(false);
    m_updates.setChannel(UpdateChannel::beta);
}

void MaintenanceModel::dismissBetaConfirmation() {
    setConfirmBeta(false);
}

void MaintenanceModel::check() {
    if (checkEnabled())
        m_updates.check();
}

void MaintenanceModel::saveBackup() {
    if (backupEnabled())
        m_updates.saveBackup();
}

void MaintenanceModel::openBackups() {
    m_updates.openBackups();
}

void MaintenanceModel::setConfirmBeta(bool shown) {
    m_confirmBeta = shown;
    emit changed();
}

} // namespace hn
