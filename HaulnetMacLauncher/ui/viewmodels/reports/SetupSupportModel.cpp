/*
 * Turns the shell's running state and the updates flag into the enabled state of the setup button,
 * and hands button presses to the owner's callbacks.
 */
#include "ui/viewmodels/reports/SetupSupportModel.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/ShellModel.h"

namespace hn {

SetupSupportModel::SetupSupportModel(ShellModel& shell, Callbacks callbacks, QObject* parent)
    : QObject(parent), m_shell(shell), m_callbacks(std::move(callbacks)) {
    // setupEnabled() reads isRunning(), so each shell state change must make QML read it again.
    connect(&m_shell, &ShellModel::stateChanged, this, &SetupSupportModel::changed);
}

QString SetupSupportModel::title() const {
    return L(QStringLiteral("tools.title"));
}

QString SetupSupportModel::setupText() const {
    return L(QStringLiteral("setup.open"));
}

bool SetupSupportModel::setupEnabled() const {
    return !m_shell.isRunning() && !m_updatesBusy;
}

QString SetupSupportModel::diagnosticsText() const {
    return L(QStringLiteral("diagnostics.open"));
}

void SetupSupportModel::setUpdatesBusy(bool busy) {
    if (busy == m_updatesBusy)
        return;
    m_updatesBusy = busy;
    emit changed();
}

// The condition is checked again here, whatever the button shows; without a callback the call does
// nothing.
void SetupSupportModel::openSetup() {
    if (setupEnabled() && m_callbacks.setup)
        m_callbacks.setup();
}

void SetupSupportModel::openDiagnostics() {
    if (m_callbacks.diagnostics)
        m_callbacks.diagnostics();
}

} // namespace hn
