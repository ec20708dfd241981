#pragma once

#include "engine/launch/run/LaunchStep.h"

namespace hn {

// The voice system needs the microphone. Without access the run ends; while the platform
// has not decided, the user is asked, and a grant starts the whole request over (a new run
// with a new version check).
class MicrophoneStep : public LaunchStep {
public:
    using LaunchStep::LaunchStep;

    void start() override;

private:
    void request();
    void refuse();
};

} // namespace hn
