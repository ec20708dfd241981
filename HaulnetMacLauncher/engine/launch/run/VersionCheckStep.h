#pragma once

#include "engine/compat/CompatibilityResult.h"
#include "engine/core/GameKind.h"
#include "engine/launch/run/LaunchStep.h"

#include <QString>

namespace hn {

// The game's version against the multiplayer service. A compatible version goes straight
// on; a mismatch or an unknown version parks the launch for the user's decision, which a
// run of its own continues (LaunchRun::Entry::verifiedStart). A result for a game or folder
// the user has left meanwhile belongs to nothing shown now and only ends the run.
class VersionCheckStep : public LaunchStep {
public:
    using LaunchStep::LaunchStep;

    void start() override;

private:
    void take(const CompatibilityResult& result);

    GameKind m_game = GameKind::ets2;
    QString m_executable;
};

} // namespace hn
