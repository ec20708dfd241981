/*
 * Declares the GamesModel implementation that is backed by a LauncherModel.
 */
#pragma once

#include "ui/viewmodels/games/GamesModel.h"

namespace hn {

// A forward declaration is enough, as only a reference is held here; the .cpp includes the full
// class.
class LauncherModel;

// The games page's face of the launcher model.
class LauncherGamesModel final : public GamesModel {
    Q_OBJECT
public:
    explicit LauncherGamesModel(LauncherModel& model, QObject* parent = nullptr);

    QList<EnvironmentCheck> checks() const override;
    std::optional<CompatibilityResult> compatibility() const override;
    std::optional<CompatibilityResult> pendingCompatibility() const override;
    std::optional<LaunchIssue> issue() const override;
    std::optional<GameProfile> storedProfile(GameKind game) const override;
    QString selectedBottlePath() const override;
    void setSelectedBottlePath(const QString& path) override;
    QString refusedBottlePath() const override;
    QStringList bottlePaths() const override;
    QString gameDirectory() const override;
    QString steamPath() const override;
    void confirmCompatibilityLaunch() override;
    void discoverBottles() override;

private:
    // Borrowed, not owned: the model must outlive this object, because every getter reads through
    // it.
    LauncherModel& m_model;
};

} // namespace hn
