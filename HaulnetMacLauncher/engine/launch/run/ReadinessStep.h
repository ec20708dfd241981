#pragma once

#include "engine/launch/run/LaunchStep.h"

namespace hn {

// The five readiness checks, at the request (which also opens the play session) and again
// at the verified start, which the user reaches only after the version check or the
// compatibility prompt. A failed check ends the run with the issue of the first failing one.
class ReadinessStep : public LaunchStep {
public:
    enum class Moment { request, verifiedStart };

    ReadinessStep(LaunchRun& run, Moment moment) : LaunchStep(run), m_moment(moment) {}

    void start() override;

private:
    Moment m_moment;
};

} // namespace hn
