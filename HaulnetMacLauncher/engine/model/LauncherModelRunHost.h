/*
 * Adapts the model to the interface that launch runs work against, so a run needs to know only
 * that interface. Being nested in LauncherModel, the class can reach the model's private members.
 * The only state of its own is the stack of change batches, which holdChanges and tellHeldChanges
 * use in pairs.
 */
#pragma once

#include "engine/launch/run/LaunchRunHost.h"
#include "engine/model/LauncherModel.h"

#include <memory>
#include <vector>

namespace hn {

// LauncherModel as the host of its launch runs (private to the model's sources).
class LauncherModel::RunHost : public LaunchRunHost {
public:
    explicit RunHost(LauncherModel& model) : m(model) {}

    GameKind game() const override;
    QString gameExecutablePath() const override;
    bool launchBlocked() const override;
    bool isReady() const override;
    LaunchIssue missingRequirement() const override;
    std::optional<LaunchIssue> issue() const override;
    LaunchPlaces places() const override;
    QString desktopSize() const override;
    QStringList launchArguments() override;
    bool microphoneGranted() const override;
    SessionActivity& activity() override;

    void setRunning(bool running) override;
    void setIssue(std::optional<LaunchIssue> issue) override;
    void setStatus(LocalizedMessage status) override;
    void refreshStatus() override;
    void appendLog(const QString& text) override;
    void replaceLog(const QString& text) override;
    void setCompatibility(std::optional<CompatibilityResult> result) override;
    void park(GameKind game, const QString& executable, CompatibilityResult result) override;
    void hideForGame() override;
    void relaunchWithMicrophone() override;
    void runEnded() override;
    void holdChanges() override;
    void tellHeldChanges() override;

private:
    // A plain reference: the model must outlive this host.
    LauncherModel& m;
    // Open batches, newest last. Those still open are destroyed together with the host.
    std::vector<std::unique_ptr<ChangeBatch>> m_held;
};

} // namespace hn
