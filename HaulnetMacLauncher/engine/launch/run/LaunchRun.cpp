/*
 * Drives one launch along a fixed list of steps, with one current step at a time. A step calls
 * next() to pass control on, or finish() or end() to close the run; whichever closes it first
 * wins, and later calls return at once. Closing stops the current step before the host hears
 * anything, and runEnded() is the last call.
 */
#include "engine/launch/run/LaunchRun.h"

#include "engine/launch/run/FoldersStep.h"
#include "engine/launch/run/LaunchRunHost.h"
#include "engine/launch/run/MicrophoneStep.h"
#include "engine/launch/run/PreflightStep.h"
#include "engine/launch/run/ReadinessStep.h"
#include "engine/launch/run/ScriptAttemptStep.h"
#include "engine/launch/run/VersionCheckStep.h"
#include "engine/session/SessionActivity.h"

namespace hn {
namespace {

struct Road {
    std::vector<std::unique_ptr<LaunchStep>> steps;
    std::size_t verifiedStart; // where a run that begins at the verified start begins
};

// The road of one launch, in order.
Road road(LaunchRun& run) {
    Road road;
    auto add = [&road](std::unique_ptr<LaunchStep> step) { road.steps.push_back(std::move(step)); };
    add(std::make_unique<ReadinessStep>(run, ReadinessStep::Moment::request));
    add(std::make_unique<VersionCheckStep>(run));
    // Two steps have been added by now, so this is 2, the index of the second ReadinessStep. A
    // step inserted above moves it along.
    road.verifiedStart = road.steps.size();
    add(std::make_unique<ReadinessStep>(run, ReadinessStep::Moment::verifiedStart));
    add(std::make_unique<MicrophoneStep>(run));
    add(std::make_unique<FoldersStep>(run));
    add(std::make_unique<PreflightStep>(run));
    add(std::make_unique<ScriptAttemptStep>(run));
    return road;
}

} // namespace

// Defined here because LaunchStep.h only declares LaunchRun and cannot call into it.
LaunchRunHost& LaunchStep::host() const {
    return m_run.host();
}

LaunchRun::LaunchRun(LaunchRunHost& host, const LaunchRunTools& tools, QObject* parent)
    : QObject(parent), m_host(host), m_tools(tools) {}

// After finish() or end() this stops the current step a second time, so a step's stop() must bear
// being called twice.
LaunchRun::~LaunchRun() {
    stopSteps();
}

void LaunchRun::start(Entry entry) {
    const LaunchRunHost::Turn turn(m_host);
    Road planned = road(*this);
    // The list and the index must be in place before the first step starts: a step may call next()
    // from inside its own start(), as ReadinessStep does.
    m_steps = std::move(planned.steps);
    m_current = entry == Entry::request ? 0 : planned.verifiedStart;
    m_steps[m_current]->start();
}

void LaunchRun::next() {
    if (m_ended || m_current + 1 >= m_steps.size())
        return;
    ++m_current;
    m_steps[m_current]->start();
}

bool LaunchRun::isPreparing() const {
    return !m_ended && m_current < m_steps.size() && m_steps[m_current]->prepares();
}

void LaunchRun::setRunning(bool running) {
    m_running = running;
    m_host.setRunning(running);
}

void LaunchRun::stopSteps() {
    // Set before the step is stopped, so a finish() or next() called from within stop() does
    // nothing.
    m_ended = true;
    if (m_current < m_steps.size())
        m_steps[m_current]->stop();
}

void LaunchRun::finish(const LaunchOutcome& outcome) {
    if (m_ended)
        return;
    stopSteps();
    if (m_running)
        setRunning(false);
    switch (outcome.issueChange) {
    case LaunchOutcome::Issue::keep:
        break;
    case LaunchOutcome::Issue::replace:
        m_host.setIssue(outcome.issue);
        break;
    case LaunchOutcome::Issue::unlessShown:
        if (!m_host.issue())
            m_host.setIssue(outcome.issue);
        break;
    }
    if (outcome.status)
        m_host.setStatus(*outcome.status);
    if (outcome.line && !outcome.lineAfterSession)
        m_host.appendLog(*outcome.line);
    m_host.activity().finish(outcome.stage, outcome.reason);
    if (outcome.line && outcome.lineAfterSession)
        m_host.appendLog(*outcome.line);
    if (outcome.refreshStatus)
        m_host.refreshStatus();
    m_host.runEnded();
}

// Leaves the running flag as it is: a step that raised it lowers it first, as MicrophoneStep does.
void LaunchRun::end() {
    if (m_ended)
        return;
    stopSteps();
    m_host.runEnded();
}

bool LaunchRun::abort() {
    // Must be read before end(), after which isPreparing() is false for every step.
    const bool preparing = isPreparing();
    end();
    return preparing;
}

} // namespace hn
