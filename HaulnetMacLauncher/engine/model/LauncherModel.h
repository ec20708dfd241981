#pragma once

#include "engine/bottle/Bottle.h"
#include "engine/bottle/EnvironmentCheck.h"
#include "engine/compat/CompatibilityResult.h"
#include "engine/compat/CompatibilityService.h"
#include "engine/core/GameKind.h"
#include "engine/core/LaunchIssue.h"
#include "engine/core/RenderingBackend.h"
#include "engine/l10n/LocalizedMessage.h"
#include "engine/launch/ConsoleBuffer.h"
#include "engine/launch/LaunchEnvironment.h"
#include "engine/launch/run/LaunchRun.h"
#include "engine/launch/run/LaunchTiming.h"
#include "engine/model/LauncherDesktop.h"
#include "engine/profile/SettingsTransfer.h"
#include "platform/core/Bundle.h"
#include "platform/core/PlatformPaths.h"
#include "platform/core/UserDefaults.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace hn {

class GameProfiles;
class MicrophoneAccess;
class SessionActivity;
class WindowPreferences;

// Where the model finds the machine: the platform's folders and CrossOver's
// programs, the application bundle (for the built-in CLI), the desktop, the
// microphone gate, the launcher's own environment and the service's web API.
// The defaults are the real ones; tests give their own.
struct LauncherModelSetup {
    PlatformPaths paths = PlatformPaths::current();
    std::optional<Bundle> bundle; // Bundle::main() when none
    // The folder of haulnet-cli; the bundle's "CLI" resources folder when none.
    std::optional<QString> cliDirectory;
    LauncherDesktop desktop;
    MicrophoneAccess* microphone = nullptr; // MicrophoneAccess::system() when none
    // The store of the settings, the profiles and the play sessions, and of the language the
    // status line is shown in; UserDefaults::standard() when none, taken when the model is
    // made, so a setup made before the standard store is replaced never holds the old one.
    UserDefaults* defaults = nullptr;
    // What the launch script inherits; TMPDIR and __CF_USER_TEXT_ENCODING of
    // the Wine programs' environment come from here too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    CompatibilityService::Options compatibility{};
    std::optional<QSslConfiguration> compatibilitySsl; // the system's when none
    LaunchTiming timing{};
};

// The launcher's central model: its persisted settings, the bottles and the
// game folder, the readiness state, the console text and the run flags that
// the views bind. It lives on the main thread; every set of a published
// property stores the value, notifies (also when the value did not change),
// and then runs the property's change handler synchronously.
class LauncherModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<hn::Bottle> bottles READ bottles NOTIFY bottlesChanged)
    Q_PROPERTY(QString selectedBottlePath READ selectedBottlePath WRITE setSelectedBottlePath NOTIFY
                   selectedBottlePathChanged)
    Q_PROPERTY(hn::GameKind game READ game WRITE setGame NOTIFY gameChanged)
    Q_PROPERTY(hn::RenderingBackend backend READ backend WRITE setBackend NOTIFY backendChanged)
    Q_PROPERTY(QString gameDirectory READ gameDirectory NOTIFY gameDirectoryChanged)
    Q_PROPERTY(QString refusedBottlePath READ refusedBottlePath NOTIFY refusedBottlePathChanged)
    Q_PROPERTY(bool useWineDesktop READ useWineDesktop WRITE setUseWineDesktop NOTIFY
                   useWineDesktopChanged)
    Q_PROPERTY(QString desktopSize READ desktopSize WRITE setDesktopSize NOTIFY desktopSizeChanged)
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool skipIntro READ skipIntro WRITE setSkipIntro NOTIFY skipIntroChanged)
    Q_PROPERTY(std::optional<hn::LaunchIssue> issue READ issue WRITE setIssue NOTIFY issueChanged)
    Q_PROPERTY(std::optional<hn::CompatibilityResult> compatibility READ compatibility WRITE
                   setCompatibility NOTIFY compatibilityChanged)
    Q_PROPERTY(std::optional<hn::CompatibilityResult> pendingCompatibility READ pendingCompatibility
                   NOTIFY pendingCompatibilityChanged)
    Q_PROPERTY(bool updateSessionActive READ updateSessionActive WRITE setUpdateSessionActive NOTIFY
                   updateSessionActiveChanged)
    Q_PROPERTY(bool setupActive READ setupActive WRITE setSetupActive NOTIFY setupActiveChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QList<hn::EnvironmentCheck> checks READ checks NOTIFY modelChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY modelChanged)
    Q_PROPERTY(QString winePath READ winePath CONSTANT)
    Q_PROPERTY(QString wineServerPath READ wineServerPath CONSTANT)

public:
    explicit LauncherModel(LauncherModelSetup setup = {}, QObject* parent = nullptr);
    ~LauncherModel() override;

    // Published state.
    QList<Bottle> bottles() const { return m_bottles; }
    QString selectedBottlePath() const { return m_selectedBottlePath; }
    void setSelectedBottlePath(const QString& path);
    GameKind game() const { return m_game; }
    void setGame(GameKind game);
    RenderingBackend backend() const { return m_backend; }
    void setBackend(RenderingBackend backend);
    QString gameDirectory() const { return m_gameDirectory; }
    // The folder last chosen as a bottle and refused, since it holds no cxbottle.conf; "" once
    // a bottle is selected again.
    QString refusedBottlePath() const { return m_refusedBottlePath; }
    bool useWineDesktop() const { return m_useWineDesktop; }
    void setUseWineDesktop(bool use);
    QString desktopSize() const { return m_desktopSize; }
    void setDesktopSize(const QString& size);
    QString logText() const { return m_console.text(); }
    bool isRunning() const { return m_isRunning; }
    bool skipIntro() const { return m_skipIntro; }
    void setSkipIntro(bool skip);
    std::optional<LaunchIssue> issue() const { return m_issue; }
    void setIssue(std::optional<LaunchIssue> issue);
    std::optional<CompatibilityResult> compatibility() const { return m_compatibility; }
    void setCompatibility(std::optional<CompatibilityResult> result);
    std::optional<CompatibilityResult> pendingCompatibility() const {
        return m_pendingCompatibility;
    }
    bool updateSessionActive() const { return m_updateSessionActive; }
    void setUpdateSessionActive(bool active);
    bool setupActive() const { return m_setupActive; }
    void setSetupActive(bool active);
    // The status line in the language saved at the moment of the call.
    QString statusText() const;

    // Owned for the model's whole life; never replaced.
    WindowPreferences& windowPreferences() const { return *m_windowPreferences; }
    GameProfiles& profiles() const { return *m_profiles; }
    SessionActivity& activity() const { return *m_activity; }

    QString winePath() const { return m_winePath; }
    QString wineServerPath() const { return m_wineServerPath; }

    // Paths, computed on every call. Those that depend on a bottle or a game
    // folder are "" while none is chosen.
    std::optional<QString> cliDirectory() const;
    QString cliPath() const;
    QString injectorPath() const;
    QString gameExecutablePath() const;
    QString steamPath() const;
    QString applicationDataDirectory() const;
    QString modsDirectory() const;
    QString gameLogURL() const;              // a file path
    QString multiplayerLogDirectory() const; // a folder path

    // Readiness, evaluated on every call: five rows in a fixed order.
    QList<EnvironmentCheck> checks() const;
    bool isReady() const;

    // Stores the live profile values as the profile of `game`, or of the
    // current game; nothing while a profile is being loaded.
    void saveGameProfile(std::optional<GameKind> game = std::nullopt);
    // Applies the stored profile of the current game (or the default one) to
    // the live values, then stores it again.
    void loadGameProfile();

    // The settings record of an export: the stored profiles (the live one
    // stored first), a default profile for a game that has none, `favorites`
    // ascending and `language`.
    SettingsTransfer settingsSnapshot(const QSet<qint64>& favorites, AppLanguage language);
    // The store the model keeps its settings and records in.
    UserDefaults& defaults() const { return m_defaults; }
    // Stores both profiles of `record`, switches to its game and applies that
    // game's profile. Throws SettingsTransferError: userCancelled while a
    // launch, an update session, the setup or a compatibility decision is under
    // way, corrupt when the record breaks its rules; nothing changes then.
    void importSettings(const SettingsTransfer& record);

    Q_INVOKABLE void discoverBottles();
    Q_INVOKABLE void refreshStatus();
    Q_INVOKABLE void chooseBottle();
    Q_INVOKABLE void chooseGameDirectory();
    Q_INVOKABLE void resetGameDirectory();
    Q_INVOKABLE void openDataFolder();

    // The launch road. None of them throws: every failure ends in the status
    // line, the console, the issue and the play session.
    Q_INVOKABLE void launchHaulnet();
    Q_INVOKABLE void confirmCompatibilityLaunch();
    Q_INVOKABLE void cancelCompatibilityLaunch(bool cancelSession = true);
    Q_INVOKABLE void openSteam();
    Q_INVOKABLE void stopBottle();
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE void copyLog();

signals:
    // The whole model changed: sent with every published set, and by
    // refreshStatus on its own so that `checks` and `isReady` are read again.
    // The console text is left out: it changes with every line and has
    // logTextChanged alone, so observers of the rest (which re-read the
    // readiness checks from the file system) are not woken per line.
    void modelChanged();
    void bottlesChanged();
    void selectedBottlePathChanged();
    void gameChanged();
    void backendChanged();
    void gameDirectoryChanged();
    void refusedBottlePathChanged();
    void useWineDesktopChanged();
    void desktopSizeChanged();
    void logTextChanged();
    // Sent with every change of the console text, just before logTextChanged: what changed,
    // so that a view keeps its copy in step without comparing texts.
    void logTextEdited(const hn::ConsoleEdit& edit);
    void isRunningChanged();
    void skipIntroChanged();
    void issueChanged();
    void compatibilityChanged();
    void pendingCompatibilityChanged();
    void updateSessionActiveChanged();
    void setupActiveChanged();
    void statusTextChanged();

private:
    friend class LauncherModelTest;

    template <typename T> void publish(T& field, T value, void (LauncherModel::*changed)());
    // While one lives, publishes are held back; when the outermost one ends, each changed
    // property's signal is sent once and the change is told once. An operation that sets
    // several properties (a profile load, an import) wakes the views once, not per set.
    class ChangeBatch {
    public:
        explicit ChangeBatch(LauncherModel& model);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        LauncherModel& m_model;
    };
    // The status line follows the checks, then modelChanged.
    void tellChange();

    void setBottles(QList<Bottle> bottles);
    // Adds the bottle at `path` to the end of the list unless the list has it.
    void listBottle(const QString& path);
    void setGameDirectory(const QString& directory);
    void setRefusedBottlePath(const QString& path);
    void setLogText(const QString& text);
    void setIsRunning(bool running);
    void setStatusMessage(LocalizedMessage message);
    // `message` told while the checks say `checksKey`.
    void tellStatus(LocalizedMessage message, const QString& checksKey);
    void setPendingCompatibility(std::optional<CompatibilityResult> result);

    void restoreSavedGame();
    void restoreSavedSettings();
    void updateAutomaticGameDirectory();
    // Where the bottle panel opens.
    FolderPanelStart bottlePanelStart() const;
    LaunchIssue missingRequirement() const;
    // What the checks say now, whether or not a launch runs.
    LocalizedMessage checksStatus() const;
    // Once no launch runs, a status line told while the checks said something else gives way
    // to what they say now.
    void followChecks();
    // Every console line goes through here.
    void appendLog(const QString& text);

    // The launch: one run at a time (engine/launch/run), which reads the model and
    // reports to it through RunHost (LauncherModelRunHost.cpp).
    class RunHost;
    void startRun(LaunchRun::Entry entry);
    QStringList launchArguments();
    void hideForGame();
    LaunchEnvironment::Inputs environmentInputs() const;
    QProcessEnvironment processEnvironment() const;
    MicrophoneAccess& microphone() const;

    LauncherModelSetup m_setup;
    Bundle m_bundle;

    // Declaration order is construction order.
    UserDefaults& m_defaults;
    QList<Bottle> m_bottles;
    QString m_selectedBottlePath;
    GameKind m_game = GameKind::ets2;
    RenderingBackend m_backend = RenderingBackend::dx11;
    QString m_gameDirectory;
    QString m_refusedBottlePath;
    bool m_useWineDesktop = false;
    QString m_desktopSize = QStringLiteral("1920x1080");
    ConsoleBuffer m_console;
    bool m_isRunning = false;
    std::unique_ptr<WindowPreferences> m_windowPreferences;
    std::unique_ptr<GameProfiles> m_profiles;
    std::unique_ptr<SessionActivity> m_activity;
    bool m_skipIntro = true;
    bool m_loadingProfile = true;
    std::optional<LaunchIssue> m_issue;
    std::optional<CompatibilityResult> m_compatibility;
    std::optional<CompatibilityResult> m_pendingCompatibility;
    // The game and executable for which the parked version result holds.
    std::optional<GameKind> m_pendingGame;
    std::optional<QString> m_pendingExecutable;
    std::unique_ptr<CompatibilityService> m_compatibilityService;
    bool m_hiddenForGame = false;
    bool m_updateSessionActive = false;
    bool m_setupActive = false;
    LocalizedMessage m_statusMessage;
    // The key of checksStatus() when the status line was told; none before the first.
    QString m_statusToldUnder;
    // The status line was told last, under the checks as they are: nothing to follow.
    bool m_statusFollowsChecks = false;
    int m_changeDepth = 0;
    // The change signals of the properties published in the current batch, in order.
    QList<void (LauncherModel::*)()> m_dueSignals;
    bool m_manualGameDirectory = false;
    QString m_winePath;
    QString m_wineServerPath;

    std::unique_ptr<RunHost> m_runHost;
    // The launch being prepared or running, if any; it lets itself go when it ends.
    QPointer<LaunchRun> m_run;
    // Whether the game of the run that ended last had loaded. Stop lets the run go before it
    // writes its own lines, which belong to that run and tell no issue after a loaded game.
    bool m_endedRunLoadedGame = false;
    // The platform granted microphone access in this program's life; a platform that
    // still answers "not determined" afterwards is not asked again.
    bool m_microphoneGranted = false;
};

} // namespace hn
