#pragma once

#include "engine/compat/CompatibilityResult.h"
#include "engine/core/GameKind.h"
#include "engine/core/LaunchIssue.h"
#include "engine/l10n/LocalizedMessage.h"
#include "engine/launch/LaunchEnvironment.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace hn {

class SessionActivity;

// Where a launch finds the machine at this moment: what the environments of the Wine
// programs and of the script are built from, and the files a run reads and runs.
struct LaunchPlaces {
    LaunchEnvironment::Inputs machine; // home, bottle, Wine, the CLI and data folders
    QString modsDirectory;
    QString cliPath; // the very path the readiness check looks at
    QString gameLog;
    QString clientLogDirectory;
};

// The side of the launcher model a launch run sees. The run reads the model's state when
// a step needs it until it takes its places (LaunchRun::places), and reports everything it
// changes through here; the model publishes it.
class LaunchRunHost {
public:
    virtual ~LaunchRunHost() = default;

    // What the run reads.
    virtual GameKind game() const = 0;
    virtual QString gameExecutablePath() const = 0;
    // A launch runs, or an update or the setup wizard is active.
    virtual bool launchBlocked() const = 0;
    virtual bool isReady() const = 0;
    virtual LaunchIssue missingRequirement() const = 0;
    virtual std::optional<LaunchIssue> issue() const = 0;
    virtual LaunchPlaces places() const = 0;
    virtual QString desktopSize() const = 0;
    // The command line of haulnet-cli; stores the live profile of the game first.
    virtual QStringList launchArguments() = 0;
    // The platform granted microphone access earlier in this program's life.
    virtual bool microphoneGranted() const = 0;
    virtual SessionActivity& activity() = 0;

    // What the run reports.
    virtual void setRunning(bool running) = 0;
    virtual void setIssue(std::optional<LaunchIssue> issue) = 0;
    virtual void setStatus(LocalizedMessage status) = 0;
    virtual void refreshStatus() = 0;
    virtual void appendLog(const QString& text) = 0;
    virtual void replaceLog(const QString& text) = 0;
    virtual void setCompatibility(std::optional<CompatibilityResult> result) = 0;
    // The version result waits for the user's decision.
    virtual void park(GameKind game, const QString& executable, CompatibilityResult result) = 0;
    // The game has loaded: the launcher hides itself when the user asked for it.
    virtual void hideForGame() = 0;
    // Access was granted just now: the whole request runs again, as a new run.
    virtual void relaunchWithMicrophone() = 0;
    // The run is over; nothing of it reaches the model any more.
    virtual void runEnded() = 0;

    // What the run reports between the two is told to the views once, at the second; pairs
    // may nest. See Turn.
    virtual void holdChanges() = 0;
    virtual void tellHeldChanges() = 0;

    // One turn of a run, from the event loop back to it (the click, a result that comes
    // back): its steps may lower the running flag and raise it again, set the status twice
    // and write the banner, and the views see only where the turn left the model. It needs
    // only the host, so a turn that ends the run ends after it.
    class Turn {
    public:
        explicit Turn(LaunchRunHost& host) : m_host(host) { m_host.holdChanges(); }
        ~Turn() { m_host.tellHeldChanges(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        LaunchRunHost& m_host;
    };
};

} // namespace hn
