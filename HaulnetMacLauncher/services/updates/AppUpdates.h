#pragma once

#include "engine/l10n/LocalizedMessage.h"
#include "engine/probe/WineProcessProbe.h"
#include "platform/core/Bundle.h"
#include "platform/core/Updater.h"
#include "services/updates/UpdateChannel.h"
#include "services/updates/UpdateHost.h"

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace hn {

class LauncherModel;
class UserDefaults;

// The update driver: it ties the updater to the launch engine and publishes
// what the update page shows. It answers the updater's questions (may a
// check run now, may the application relaunch, which channels to offer),
// follows the phases of each update cycle, and forwards the user's commands.
// One instance lives for the whole process, on the main thread; the window
// attaches the launcher model when it is first shown.
//
// `busy` and the engine's updateSessionActive have two sources, the
// updater's session and an on-demand backup; both are kept and their union
// is published, so one ending never clears the other.
class AppUpdates : public QObject, public UpdaterDelegate {
    Q_OBJECT

public:
    // The desktop services of the backup commands; the application fills
    // them from its Workspace.
    struct Desktop {
        std::function<void(const QString& path)> revealFile;
        std::function<void(const QString& path)> openFolder;
    };

    struct Options {
        // The information dictionary whose update keys decide `configured`;
        // the bundle's when none.
        std::optional<QVariantMap> info;
        // What a backup copies; the main bundle when none.
        std::optional<Bundle> bundle;
        // Where backups go; RollbackBackup::directory() when none.
        std::optional<QString> backupRoot;
        // Where the channel is stored; the standard store when none.
        UserDefaults* defaults = nullptr;
        // Makes the updater. Without one this build has no updater, which
        // counts as not configured.
        UpdaterControllerFactory controllers;
        // What the gate's process probe inherits, and where it keeps its
        // output for a moment (the platform's temporary folder when none).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        std::optional<QString> temporaryFolder;
        // The launch's: a first winedbg in a cold bottle can take several seconds, and the
        // window goes on while the probe runs.
        double probeTimeoutSeconds = WineProcessProbe::defaultTimeoutSeconds;
        Desktop desktop;
    };

    // The domain and code of the refusal while the engine is busy or the game runs.
    static inline const QString refusalDomain = QStringLiteral("Haulnet.Updates");
    static constexpr int refusalCode = 1;

    AppUpdates();
    explicit AppUpdates(Options options, QObject* parent = nullptr);
    ~AppUpdates() override;

    // Binds the launcher model (weakly) and starts the updater when self-update
    // is configured. Once: a later call while the model lives changes nothing.
    void attach(LauncherModel& model);
    void attach(std::unique_ptr<UpdateHost> host);

    bool canCheck() const { return m_canCheck; }
    bool automatic() const { return m_automatic; }
    // Also the updater's own setting, when there is an updater.
    void setAutomatic(bool automatic);
    bool busy() const { return m_sessionBusy || m_backupBusy; }
    // The outcome of the last channel change or on-demand backup.
    const std::optional<LocalizedMessage>& message() const { return m_message; }
    const LocalizedMessage& phase() const { return m_phase; }
    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    UpdateChannel channel() const { return m_channel; }
    bool configured() const { return m_configured; }
    // Where backups go (the page shows it).
    QString backupRoot() const { return m_backupRoot; }

    // A check the user asked for; nothing unless the updater can check and
    // nothing is busy.
    void check();
    // Nothing while busy, without a live model, while a launch runs or the setup is open.
    void setChannel(UpdateChannel channel);
    // A backup now, off the main thread, then shown in the file manager.
    // Nothing while busy, without a live model or while a launch runs.
    void saveBackup();
    void openBackups();

    // The updater's questions and phases.
    void mayCheck(CheckAnswer answer) override;
    bool mayRelaunch() override;
    QSet<QString> channelsToOffer() override;
    void updateFound(const UpdateItem& item) override;
    void downloadStarting() override;
    void downloadFinished() override;
    void extractionStarting() override;
    void installStarting() override;
    void downloadCancelled() override;
    void updateAborted(const UpdaterError& error) override;
    void updateCycleFinished(const std::optional<UpdaterError>& error) override;

signals:
    void canCheckChanged();
    void automaticChanged();
    void busyChanged();
    void messageChanged();
    void phaseChanged();
    void availableVersionChanged();
    void channelChanged();

private:
    bool hostAlive() const { return m_host && m_host->alive(); }
    // No launch, setup or version decision under way.
    bool engineIdle() const;
    void probeForGame(CheckAnswer answer);
    // Off the main thread: the refusal when the game runs in the bottle or the probe failed.
    static std::optional<UpdaterError>
    gameRefusal(const QString& wine, const QProcessEnvironment& environment,
                const QString& temporary, double timeoutSeconds,
                std::shared_ptr<const WineProcessProbe::Stop> stop);
    void backUpForSession(CheckAnswer answer);
    // Off the main thread: the copy to roll back to, or why there is none.
    static std::variant<QString, UpdaterError> backupForSession(const Bundle& bundle,
                                                                const QString& root);
    static UpdaterError refusal();
    static LocalizedMessage failedPhase(const UpdaterError& error);

    void setCanCheck(bool canCheck);
    void setSessionBusy(bool busy);
    void setBackupBusy(bool busy);
    void publishBusy(bool wasBusy);
    void setMessage(LocalizedMessage message);
    void setPhase(LocalizedMessage phase);
    void setAvailableVersion(std::optional<QString> version);
    void finishBackup(const std::optional<QString>& copy);

    Options m_options;
    Bundle m_bundle;
    QString m_backupRoot;
    UserDefaults& m_defaults;

    bool m_canCheck = false;
    bool m_automatic = false;
    bool m_sessionBusy = false;
    bool m_backupBusy = false;
    std::optional<LocalizedMessage> m_message;
    LocalizedMessage m_phase;
    std::optional<QString> m_availableVersion;
    UpdateChannel m_channel;
    const bool m_configured;
    std::unique_ptr<UpdaterController> m_controller;
    QList<QMetaObject::Connection> m_subscriptions;
    std::unique_ptr<UpdateHost> m_host;
    std::optional<QString> m_backupForSession;
    // The gate's probe while it runs.
    QFuture<std::optional<UpdaterError>> m_probe;
    std::shared_ptr<WineProcessProbe::Stop> m_probeStop;

    // The phase a user's check replaced with "center.checking", until the
    // gate has answered it.
    std::optional<LocalizedMessage> m_phaseBeforeCheck;
    // Set when the gate refused before the check began (the engine was
    // busy): the end of that cycle puts this phase back instead of
    // reporting a failure, since no check ran.
    std::optional<LocalizedMessage> m_phaseAfterRefusal;
};

} // namespace hn
