#pragma once

#include "engine/launch/run/LaunchOutcome.h"
#include "engine/launch/run/LaunchRunHost.h"
#include "engine/launch/run/LaunchStep.h"
#include "engine/probe/BottleLaunchMode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace hn {

class CompatibilityService;
class MicrophoneAccess;
struct LaunchTiming;

// What a run uses that does not change while the model lives.
struct LaunchRunTools {
    const LaunchTiming& timing;
    MicrophoneAccess& microphone;
    CompatibilityService& compatibility;
    QString temporaryFolder; // where the process probe makes its private folder
};

// One launch, from the request (or the user's "launch anyway") to its end, as a list of
// steps run in order. The run's life is the launch's: once it has ended, whatever its steps
// still wait for has been let go, and a result that is already on its way finds the run
// ended (or gone) and is dropped. The model holds at most one run.
class LaunchRun : public QObject {
    Q_OBJECT
public:
    enum class Entry {
        request,       // launchHaulnet: the whole road, version check included
        verifiedStart, // the version result is accepted: from the verified start on
    };

    LaunchRun(LaunchRunHost& host, const LaunchRunTools& tools, QObject* parent = nullptr);
    ~LaunchRun() override;

    void start(Entry entry);

    // The current step is done: the next one starts.
    void next();
    // The run ends as `outcome` says.
    void finish(const LaunchOutcome& outcome);
    // The run ends without an end of its own: the session stays open (a parked decision, a
    // result for a game the user has left, a request that starts over).
    void end();
    // Stop: the run ends at once, the session is the caller's. Whether it was still being
    // prepared (no script started yet).
    bool abort();

    // Whether a result that arrives now still belongs to a running launch.
    bool isLive() const { return !m_ended; }
    // Whether no launch script has been started yet.
    bool isPreparing() const;

    // The running flag of the model, raised and lowered by the steps.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    // The game of the current attempt has loaded: console text no longer tells an issue.
    void markGameLoaded() { m_gameLoaded = true; }
    bool gameLoaded() const { return m_gameLoaded; }

    // What the steps hand on: the bottle, game and files of the launch with the command line
    // of haulnet-cli, taken together once the launch is checked and goes on (a selection
    // made while it runs is for the next launch; Stop, the recoveries and the freeze's stop
    // act on these), and the mode of the first attempt.
    LaunchPlaces places;
    QStringList arguments;
    BottleLaunchMode mode = BottleLaunchMode::coldStart;

    LaunchRunHost& host() const { return m_host; }
    const LaunchRunTools& tools() const { return m_tools; }

private:
    void stopSteps();

    LaunchRunHost& m_host;
    LaunchRunTools m_tools;
    std::vector<std::unique_ptr<LaunchStep>> m_steps;
    std::size_t m_current = 0;
    bool m_running = false;
    bool m_gameLoaded = false;
    bool m_ended = false;
};

} // namespace hn
