#pragma once

#include "ui/viewmodels/ShellModel.h"

namespace hn {

class LauncherModel;

// The window's face of the launcher model. The model notifies on every set,
// also of an unchanged value; the window's rules react to real changes of the
// game and its folder only, so those two are filtered here.
class LauncherModelShell final : public ShellModel {
    Q_OBJECT
public:
    explicit LauncherModelShell(LauncherModel& model, QObject* parent = nullptr);

    LauncherModel& launcherModel() const { return m_model; }

    bool isRunning() const override;
    bool isReady() const override;
    bool updateSessionActive() const override;
    bool setupActive() const override;
    void setSetupActive(bool active) override;
    bool hasPendingCompatibility() const override;
    GameKind game() const override;
    void setGame(GameKind game) override;
    void clearCompatibility() override;
    void clearIssue() override;
    QString statusText() const override;
    QString logText() const override;
    void refreshStatus() override;
    void launchHaulnet() override;
    void cancelCompatibilityLaunch(bool cancelSession) override;
    void perform(ModelAction action) override;

private:
    LauncherModel& m_model;
    GameKind m_lastGame;
    QString m_lastGameDirectory;
};

} // namespace hn
