#pragma once

namespace hn {

class LaunchRun;
class LaunchRunHost;

// One step of a launch run. It starts when the step before it is done and ends the run's
// way forward by one of LaunchRun's next, finish or end. What it waits for is owned by the
// step and let go in stop(), so that nothing of an ended run can come back.
class LaunchStep {
public:
    explicit LaunchStep(LaunchRun& run) : m_run(run) {}
    virtual ~LaunchStep() = default;
    LaunchStep(const LaunchStep&) = delete;
    LaunchStep& operator=(const LaunchStep&) = delete;

    virtual void start() = 0;
    // The run is over: stop and let go of what the step waits for.
    virtual void stop() {}
    // Whether the run is still being prepared while this step is the current one: no
    // launch script has been started yet, so Stop only aborts.
    virtual bool prepares() const { return true; }

protected:
    LaunchRun& run() const { return m_run; }
    LaunchRunHost& host() const;

private:
    LaunchRun& m_run;
};

} // namespace hn
