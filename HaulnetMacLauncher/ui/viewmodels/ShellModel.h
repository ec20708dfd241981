#pragma once

#include "engine/core/GameKind.h"
#include "engine/launch/ConsoleEdit.h"

#include <QObject>
#include <QString>

namespace hn {

// The argument-less model operations the pages' buttons call, through
// ContentViewModel's members of the same names.
enum class ModelAction {
    openSteam,
    openDataFolder,
    chooseBottle,
    chooseGameDirectory,
    resetGameDirectory,
    stopBottle,
    copyLog,
    clearLog,
};

// What the window shell reads and calls of the launcher model. The views
// depend on this face only, so the real LauncherModel plugs in through an
// adapter and the view models are tested against a scripted one.
//
// Signals: stateChanged for any change of the flags, the readiness or the
// status text; gameChanged and gameDirectoryChanged on real changes of those
// values; logTextChanged whenever the console text changed, just after
// logTextEdited has told how.
class ShellModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isRunning() const = 0;
    virtual bool isReady() const = 0;
    virtual bool updateSessionActive() const = 0;
    virtual bool setupActive() const = 0;
    virtual void setSetupActive(bool active) = 0;
    virtual bool hasPendingCompatibility() const = 0;

    virtual GameKind game() const = 0;
    virtual void setGame(GameKind game) = 0;
    // Sets the last version-check result / the shown launch issue to none.
    virtual void clearCompatibility() = 0;
    virtual void clearIssue() = 0;

    virtual QString statusText() const = 0;
    virtual QString logText() const = 0;

    virtual void refreshStatus() = 0;
    virtual void launchHaulnet() = 0;
    virtual void cancelCompatibilityLaunch(bool cancelSession) = 0;
    virtual void perform(ModelAction action) = 0;

    // True while a launch, an update, the setup or a version decision is
    // under way: the state in which nothing may start another launch.
    bool isBusy() const {
        return isRunning() || updateSessionActive() || setupActive() || hasPendingCompatibility();
    }

signals:
    void stateChanged();
    void gameChanged();
    void gameDirectoryChanged();
    void logTextChanged();
    void logTextEdited(const hn::ConsoleEdit& edit);
};

} // namespace hn
