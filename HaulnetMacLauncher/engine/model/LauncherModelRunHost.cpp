// What a launch run sees of LauncherModel: its state, read when a step needs it, and the
// model's own setters for everything the run reports, so that every change is published
// exactly as a change from anywhere else.
#include "engine/model/LauncherModelRunHost.h"

#include "engine/model/LauncherModel.h"

namespace hn {

// Read from the model on each call, so a run that needs one fixed game throughout has to keep its
// own copy.
GameKind LauncherModel::RunHost::game() const {
    return m.m_game;
}
QString LauncherModel::RunHost::gameExecutablePath() const {
    return m.gameExecutablePath();
}
// One of the three states is enough to block. A pending compatibility result is not among them,
// although importSettings also refuses while one is pending.
bool LauncherModel::RunHost::launchBlocked() const {
    return m.m_isRunning || m.m_updateSessionActive || m.m_setupActive;
}
bool LauncherModel::RunHost::isReady() const {
    return m.isReady();
}
LaunchIssue LauncherModel::RunHost::missingRequirement() const {
    return m.missingRequirement();
}
std::optional<LaunchIssue> LauncherModel::RunHost::issue() const {
    return m.m_issue;
}
// Filled anew on each call, so places kept from an earlier step do not follow a later change of
// the mods directory or the CLI path.
LaunchPlaces LauncherModel::RunHost::places() const {
    LaunchPlaces places;
    places.machine = m.environmentInputs();
    places.modsDirectory = m.modsDirectory();
    places.cliPath = m.cliPath();
    places.gameLog = m.gameLogURL();
    places.clientLogDirectory = m.multiplayerLogDirectory();
    return places;
}
QString LauncherModel::RunHost::desktopSize() const {
    return m.m_desktopSize;
}
QStringList LauncherModel::RunHost::launchArguments() {
    return m.launchArguments();
}
bool LauncherModel::RunHost::microphoneGranted() const {
    return m.m_microphoneGranted;
}
// Dereferenced without a check: the model must hold an activity before a run asks for it.
SessionActivity& LauncherModel::RunHost::activity() {
    return *m.m_activity;
}

void LauncherModel::RunHost::setRunning(bool running) {
    m.setIsRunning(running);
}
void LauncherModel::RunHost::setIssue(std::optional<LaunchIssue> issue) {
    m.setIssue(issue);
}
void LauncherModel::RunHost::setStatus(LocalizedMessage status) {
    m.setStatusMessage(std::move(status));
}
void LauncherModel::RunHost::refreshStatus() {
    m.refreshStatus();
}
void LauncherModel::RunHost::appendLog(const QString& text) {
    m.appendLog(text);
}
void LauncherModel::RunHost::replaceLog(const QString& text) {
    m.setLogText(text);
}
void LauncherModel::RunHost::setCompatibility(std::optional<CompatibilityResult> result) {
    m.setCompatibility(std::move(result));
}
// The two plain fields are written before the setter, so that whoever reacts to the pending result
// already finds the game and executable that belong to it.
void LauncherModel::RunHost::park(GameKind game, const QString& executable,
                                  CompatibilityResult result) {
    m.m_pendingGame = game;
    m.m_pendingExecutable = executable;
    m.setPendingCompatibility(std::move(result));
}
void LauncherModel::RunHost::hideForGame() {
    m.hideForGame();
}
// The flag is set before the launch starts, so a run that asks microphoneGranted() during it reads
// true.
void LauncherModel::RunHost::relaunchWithMicrophone() {
    m.m_microphoneGranted = true;
    m.launchHaulnet();
}
// A second call finds no run and does nothing. Whether the game loaded is read first, because the
// pointer is gone afterwards. deleteLater keeps the run alive until the event loop takes over, so
// a run may report its end from one of its own methods, while clearing the pointer makes the model
// free of it at once.
void LauncherModel::RunHost::runEnded() {
    if (!m.m_run)
        return;
    m.m_endedRunLoadedGame = m.m_run->gameLoaded();
    m.m_run->deleteLater();
    m.m_run.clear();
}
// The batch lives on the heap because the hold must outlast this call; importSettings, which needs
// one only for its own scope, keeps it on the stack.
void LauncherModel::RunHost::holdChanges() {
    m_held.push_back(std::make_unique<ChangeBatch>(m));
}
// Destroys the newest batch. It needs an earlier holdChanges() without its partner, since pop_back
// on an empty vector is undefined; two holds take two calls.
void LauncherModel::RunHost::tellHeldChanges() {
    m_held.pop_back();
}

} // namespace hn
