#pragma once

#include <QString>

namespace hn {

// What the update driver reads and sets of the launch engine. The driver
// holds the engine weakly: once the engine is gone, `alive` is false and
// nothing else is asked.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;

    virtual bool alive() const = 0;
    virtual bool isRunning() const = 0;
    virtual bool setupActive() const = 0;
    virtual bool hasPendingCompatibility() const = 0;
    virtual QString selectedBottlePath() const = 0;
    // CrossOver's wine, which the gate's process probe runs.
    virtual QString winePath() const = 0;
    // The engine's flag that blocks launches and settings changes while an
    // update runs.
    virtual void setUpdateSessionActive(bool active) = 0;
};

} // namespace hn
