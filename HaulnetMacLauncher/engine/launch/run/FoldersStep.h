#pragma once

#include "engine/launch/run/LaunchStep.h"

namespace hn {

// The launcher's data folder and the mods folder, then the command line of haulnet-cli
// (which stores the game's live profile) and the console's banner, which replaces
// whatever the console held.
class FoldersStep : public LaunchStep {
public:
    using LaunchStep::LaunchStep;

    void start() override;

private:
    void showBanner();
};

} // namespace hn
