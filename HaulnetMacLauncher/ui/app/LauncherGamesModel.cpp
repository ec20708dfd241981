/*
 * Adapts the launcher model to the GamesModel interface, so code that works with GamesModel needs
 * no knowledge of LauncherModel. Getters ask the model at the moment of the call and keep no copy,
 * so a view that reads again after `changed` gets the model's current values. Setters and commands
 * go straight to the model and emit nothing here; the only way back to the views is the signal
 * connected in the constructor.
 */
#include "ui/app/LauncherGamesModel.h"

#include "engine/model/LauncherModel.h"
#include "engine/profile/GameProfiles.h"

namespace hn {

LauncherGamesModel::LauncherGamesModel(LauncherModel& model, QObject* parent)
    : GamesModel(parent), m_model(model) {
    // The model sends modelChanged with every published set and with each
    // fresh readiness evaluation.
    connect(&m_model, &LauncherModel::modelChanged, this, &GamesModel::changed);
}

QList<EnvironmentCheck> LauncherGamesModel::checks() const {
    return m_model.checks();
}

std::optional<CompatibilityResult> LauncherGamesModel::compatibility() const {
    return m_model.compatibility();
}

std::optional<CompatibilityResult> LauncherGamesModel::pendingCompatibility() const {
    return m_model.pendingCompatibility();
}

std::optional<LaunchIssue> LauncherGamesModel::issue() const {
    return m_model.issue();
}

// Looks up the game passed in without comparing it with the one selected in the model.
std::optional<GameProfile> LauncherGamesModel::storedProfile(GameKind game) const {
    return m_model.profiles().profile(game);
}

QString LauncherGamesModel::selectedBottlePath() const {
    return m_model.selectedBottlePath();
}

void LauncherGamesModel::setSelectedBottlePath(const QString& path) {
    m_model.setSelectedBottlePath(path);
}

QString LauncherGamesModel::refusedBottlePath() const {
    return m_model.refusedBottlePath();
}

// Reduces each bottle to its path and keeps the model's order; no bottles give an empty list.
QStringList LauncherGamesModel::bottlePaths() const {
    QStringList paths;
    for (const Bottle& bottle : m_model.bottles())
        paths << bottle.path();
    return paths;
}

QString LauncherGamesModel::gameDirectory() const {
    return m_model.gameDirectory();
}

QString LauncherGamesModel::steamPath() const {
    return m_model.steamPath();
}

void LauncherGamesModel::confirmCompatibilityLaunch() {
    m_model.confirmCompatibilityLaunch();
}

void LauncherGamesModel::discoverBottles() {
    m_model.discoverBottles();
}

} // namespace hn
