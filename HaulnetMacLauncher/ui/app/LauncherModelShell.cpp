/*
 * Passes the window's queries and commands to the launcher model, and the model's signals back as
 * ShellModel signals. State and log signals go through as they are, while those for the game and
 * its folder are first compared with the last value seen. Getters read the model directly, so the
 * stored copies serve that comparison only.
 */
#include "ui/app/LauncherModelShell.h"

#include "engine/model/LauncherModel.h"

namespace hn {

// The last values are taken from the model before any signal is connected, so a first notification
// that changes nothing is already filtered out.
LauncherModelShell::LauncherModelShell(LauncherModel& model, QObject* parent)
    : ShellModel(parent), m_model(model), m_lastGame(model.game()),
      m_lastGameDirectory(model.gameDirectory()) {
    connect(&m_model, &LauncherModel::modelChanged, this, &ShellModel::stateChanged);
    connect(&m_model, &LauncherModel::logTextEdited, this, &ShellModel::logTextEdited);
    connect(&m_model, &LauncherModel::logTextChanged, this, &ShellModel::logTextChanged);
    connect(&m_model, &LauncherModel::gameChanged, this, [this] {
        if (m_model.game() == m_lastGame)
            return;
        // Stored before the emit: a slot that sets the same game again meets the new value in the
        // check above and stops there, instead of emitting without end. Going from game A to B
        // emits once; a second B emits nothing.
        m_lastGame = m_model.game();
        emit gameChanged();
    });
    connect(&m_model, &LauncherModel::gameDirectoryChanged, this, [this] {
        if (m_model.gameDirectory() == m_lastGameDirectory)
            return;
        // Stored before the emit for the same reason as the game.
        m_lastGameDirectory = m_model.gameDirectory();
        emit gameDirectoryChanged();
    });
}

bool LauncherModelShell::isRunning() const {
    return m_model.isRunning();
}
bool LauncherModelShell::isReady() const {
    return m_model.isReady();
}
bool LauncherModelShell::updateSessionActive() const {
    return m_model.updateSessionActive();
}
bool LauncherModelShell::setupActive() const {
    return m_model.setupActive();
}
void LauncherModelShell::setSetupActive(bool active) {
    m_model.setSetupActive(active);
}

bool LauncherModelShell::hasPendingCompatibility() const {
    return m_model.pendingCompatibility().has_value();
}

GameKind LauncherModelShell::game() const {
    return m_model.game();
}
void LauncherModelShell::setGame(GameKind game) {
    m_model.setGame(game);
}
// An empty optional stands for "no result"; the pending result that hasPendingCompatibility()
// reads is a separate value of the model.
void LauncherModelShell::clearCompatibility() {
    m_model.setCompatibility(std::nullopt);
}
void LauncherModelShell::clearIssue() {
    m_model.setIssue(std::nullopt);
}
QString LauncherModelShell::statusText() const {
    return m_model.statusText();
}
QString LauncherModelShell::logText() const {
    return m_model.logText();
}
void LauncherModelShell::refreshStatus() {
    m_model.refreshStatus();
}
void LauncherModelShell::launchHaulnet() {
    m_model.launchHaulnet();
}

void LauncherModelShell::cancelCompatibilityLaunch(bool cancelSession) {
    m_model.cancelCompatibilityLaunch(cancelSession);
}

void LauncherModelShell::perform(ModelAction action) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // ModelAction that has none here; at run time such a value does nothing.
    switch (action) {
    case ModelAction::openSteam:
        m_model.openSteam();
        return;
    case ModelAction::openDataFolder:
        m_model.openDataFolder();
        return;
    case ModelAction::chooseBottle:
        m_model.chooseBottle();
        return;
    case ModelAction::chooseGameDirectory:
        m_model.chooseGameDirectory();
        return;
    case ModelAction::resetGameDirectory:
        m_model.resetGameDirectory();
        return;
    case ModelAction::stopBottle:
        m_model.stopBottle();
        return;
    case ModelAction::copyLog:
        m_model.copyLog();
        return;
    case ModelAction::clearLog:
        m_model.clearLog();
        return;
    }
}

} // namespace hn
