#include "services/updates/AppUpdates.h"

#include "engine/l10n/L.h"
#include "engine/probe/WineProcessProbe.h"
#include "engine/probe/WineProcessProbeError.h"
#include "platform/core/PlatformPaths.h"
#include "platform/core/QueuedContinuation.h"
#include "platform/core/UserDefaults.h"
#include "services/updates/LauncherUpdateHost.h"
#include "services/updates/RollbackBackup.h"
#include "services/updates/RollbackBackupError.h"
#include "services/updates/UpdateConfiguration.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace hn {
namespace {

// The domains of the errors the gate passes on from the probe and the backup.
const QString probeDomain = QStringLiteral("Haulnet.WineProcessProbe");
const QString backupDomain = QStringLiteral("Haulnet.RollbackBackup");

bool isConfigured(const AppUpdates::Options& options, const Bundle& bundle) {
    return options.controllers &&
           UpdateConfiguration::isReady(options.info ? *options.info
                                                     : bundle.infoDictionaryOrEmpty());
}

} // namespace

AppUpdates::AppUpdates() : AppUpdates(Options{}) {}

AppUpdates::AppUpdates(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_bundle(m_options.bundle ? *m_options.bundle : Bundle::main()),
      m_backupRoot(m_options.backupRoot ? *m_options.backupRoot : RollbackBackup::directory()),
      m_defaults(m_options.defaults ? *m_options.defaults : UserDefaults::standard()),
      m_phase(QStringLiteral("center.idle")), m_channel(UpdateChannels::saved(m_defaults)),
      m_configured(isConfigured(m_options, m_bundle)) {
    // What backups of earlier runs left unfinished goes, off the main thread; a backup of
    // this run waits for it.
    (void)QtConcurrent::run([root = m_backupRoot] { RollbackBackup::removePartial(root); });
}

// The controller goes first: it holds this object as its delegate. A probe still running (the
// program quits during a check) is ended and waited for, so no wine outlives the program; its
// wine is killed, so the wait is short.
AppUpdates::~AppUpdates() {
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_controller.reset();
    if (m_probeStop) {
        m_probeStop->requested = true;
        m_probe.waitForFinished();
    }
}

void AppUpdates::attach(LauncherModel& model) {
    attach(std::make_unique<LauncherUpdateHost>(model));
}

void AppUpdates::attach(std::unique_ptr<UpdateHost> host) {
    if (hostAlive())
        return;
    m_host = std::move(host);
    // A model that went and came back finds the updater running already.
    if (!m_configured || m_controller)
        return;
    m_controller = m_options.controllers(*this);
    Updater& updater = m_controller->updater();
    m_subscriptions << updater.observeCanCheckForUpdates(this, [this](bool can) {
        setCanCheck(can);
    }) << updater.observeSessionInProgress(this, [this](bool busy) { setSessionBusy(busy); });
    setAutomatic(updater.automaticallyChecksForUpdates());
    m_controller->startUpdater();
}

void AppUpdates::setAutomatic(bool automatic) {
    m_automatic = automatic;
    emit automaticChanged();
    if (m_controller)
        m_controller->updater().setAutomaticallyChecksForUpdates(automatic);
}

void AppUpdates::check() {
    if (!m_canCheck || busy())
        return;
    m_phaseBeforeCheck = m_phase;
    setPhase(LocalizedMessage(QStringLiteral("center.checking")));
    if (m_controller)
        m_controller->checkForUpdates();
}

void AppUpdates::setChannel(UpdateChannel channel) {
    if (busy() || !hostAlive() || m_host->isRunning() || m_host->setupActive())
        return;
    m_channel = channel;
    emit channelChanged();
    m_defaults.setValue(UpdateChannels::savedKey, UpdateChannels::rawValue(channel));
    if (m_controller)
        m_controller->updater().resetUpdateCycleAfterShortDelay();
    setMessage(LocalizedMessage(UpdateChannels::helpKey(channel)));
}

void AppUpdates::saveBackup() {
    if (busy() || !hostAlive() || m_host->isRunning())
        return;
    setBackupBusy(true);
    thenQueued(QtConcurrent::run([bundle = m_bundle, root = m_backupRoot] {
                   return RollbackBackup::save(bundle, root);
               }),
               this, [this](QFuture<QString> backup) {
                   std::optional<QString> copy;
                   try {
                       copy = backup.result();
                   } catch (const std::exception&) {
                       // The page says the backup failed; the reason stays with the file system.
                   }
                   finishBackup(copy);
               });
}

void AppUpdates::finishBackup(const std::optional<QString>& copy) {
    if (copy && m_options.desktop.revealFile)
        m_options.desktop.revealFile(*copy);
    setMessage(LocalizedMessage(copy ? QStringLiteral("update.backup.saved")
                                     : QStringLiteral("update.backup.failed")));
    setBackupBusy(false);
}

void AppUpdates::openBackups() {
    QDir().mkpath(m_backupRoot);
    if (m_options.desktop.openFolder)
        m_options.desktop.openFolder(m_backupRoot);
}

bool AppUpdates::engineIdle() const {
    return hostAlive() && !m_host->isRunning() && !m_host->setupActive() &&
           !m_host->hasPendingCompatibility();
}

UpdaterError AppUpdates::refusal() {
    return UpdaterError{refusalDomain, refusalCode, L(QStringLiteral("update.wait"))};
}

void AppUpdates::mayCheck(CheckAnswer answer) {
    const LocalizedMessage before = m_phaseBeforeCheck.value_or(m_phase);
    m_phaseBeforeCheck.reset();
    m_phaseAfterRefusal.reset();
    if (!engineIdle()) {
        m_phaseAfterRefusal = before;
        answer(refusal());
        return;
    }
    setAvailableVersion(std::nullopt);
    setPhase(LocalizedMessage(QStringLiteral("center.checking")));
    probeForGame(std::move(answer));
}

// A first winedbg in a cold bottle takes seconds, so the probe runs off the main thread, with
// the launch's time-out, and the window goes on meanwhile.
void AppUpdates::probeForGame(CheckAnswer answer) {
    const QString bottle = m_host->selectedBottlePath();
    const QString wine = m_host->winePath();
    const QFileInfo wineFile(wine);
    if (bottle.isEmpty() || !wineFile.isFile() || !wineFile.isExecutable()) {
        backUpForSession(std::move(answer));
        return;
    }
    QProcessEnvironment environment = m_options.environment;
    environment.insert(QStringLiteral("CX_BOTTLE"), bottle);
    environment.insert(QStringLiteral("WINEPREFIX"), bottle);
    environment.remove(QStringLiteral("WINEMSYNC"));
    environment.remove(QStringLiteral("CX_GRAPHICS_BACKEND"));
    const QString temporary =
        m_options.temporaryFolder ? *m_options.temporaryFolder : PlatformPaths::current().temporary;
    m_probeStop = std::make_shared<WineProcessProbe::Stop>();
    m_probe = QtConcurrent::run(
        [wine, environment, temporary, timeout = m_options.probeTimeoutSeconds,
         stop = m_probeStop] { return gameRefusal(wine, environment, temporary, timeout, stop); });
    thenQueued(m_probe, this,
               [this, answer = std::move(answer)](std::optional<UpdaterError> refused) {
                   m_probeStop.reset();
                   if (refused)
                       answer(refused);
                   else
                       backUpForSession(answer);
               });
}

std::optional<UpdaterError>
AppUpdates::gameRefusal(const QString& wine, const QProcessEnvironment& environment,
                        const QString& temporary, double timeoutSeconds,
                        std::shared_ptr<const WineProcessProbe::Stop> stop) {
    try {
        if (WineProcessProbe::read(wine, environment, temporary, timeoutSeconds, std::move(stop))
                .truckGameIsRunning())
            return refusal();
    } catch (const WineProcessProbeError& error) {
        return UpdaterError{probeDomain, static_cast<int>(error.kind()) + 1,
                            QString::fromStdString(error.what())};
    } catch (const std::exception& error) {
        return UpdaterError{probeDomain, 0, QString::fromStdString(error.what())};
    }
    return std::nullopt;
}

// The first allowed check of the process finds or makes the backup it could roll back to:
// an earlier run's backup of this same build, still equal to it, serves again. It copies the
// whole bundle, so it runs off the main thread too.
void AppUpdates::backUpForSession(CheckAnswer answer) {
    if (m_backupForSession) {
        answer(std::nullopt);
        return;
    }
    thenQueued(QtConcurrent::run([bundle = m_bundle, root = m_backupRoot] {
                   return backupForSession(bundle, root);
               }),
               this,
               [this, answer = std::move(answer)](const std::variant<QString, UpdaterError>& made) {
                   if (const auto* refused = std::get_if<UpdaterError>(&made)) {
                       answer(*refused);
                       return;
                   }
                   m_backupForSession = std::get<QString>(made);
                   answer(std::nullopt);
               });
}

// The worker says why it failed itself: an exception would reach the main thread only as
// Qt's wrapper of it.
std::variant<QString, UpdaterError> AppUpdates::backupForSession(const Bundle& bundle,
                                                                 const QString& root) {
    try {
        return RollbackBackup::forSession(bundle, root);
    } catch (const RollbackBackupError& error) {
        return UpdaterError{backupDomain, static_cast<int>(error.kind()) + 1,
                            QString::fromStdString(error.what())};
    } catch (const std::exception& error) {
        return UpdaterError{backupDomain, 0, QString::fromStdString(error.what())};
    }
}

bool AppUpdates::mayRelaunch() {
    return hostAlive() && !m_host->isRunning() && !m_host->setupActive();
}

QSet<QString> AppUpdates::channelsToOffer() {
    return UpdateChannels::allowed(m_channel);
}

void AppUpdates::updateFound(const UpdateItem& item) {
    setAvailableVersion(item.displayVersionString());
    setPhase(LocalizedMessage(QStringLiteral("center.found")));
}

void AppUpdates::downloadStarting() {
    setPhase(LocalizedMessage(QStringLiteral("center.downloading")));
}

void AppUpdates::downloadFinished() {
    setPhase(LocalizedMessage(QStringLiteral("center.downloaded")));
}

void AppUpdates::extractionStarting() {
    setPhase(LocalizedMessage(QStringLiteral("center.extracting")));
}

void AppUpdates::installStarting() {
    setPhase(LocalizedMessage(QStringLiteral("center.installing")));
}

void AppUpdates::downloadCancelled() {
    setPhase(LocalizedMessage(QStringLiteral("stage.cancelled")));
}

void AppUpdates::updateAborted(const UpdaterError&) {
    setPhase(LocalizedMessage(QStringLiteral("center.failed")));
}

void AppUpdates::updateCycleFinished(const std::optional<UpdaterError>& error) {
    if (auto restored = std::exchange(m_phaseAfterRefusal, std::nullopt))
        setPhase(*restored);
    else if (!error)
        setPhase(LocalizedMessage(QStringLiteral("center.complete")));
    else
        setPhase(failedPhase(*error));
}

// What the page says of a cycle that ended in `error`, as the updater's window says it: a
// check that could not be made says so and why; only a found update that failed is an update
// that did not finish.
LocalizedMessage AppUpdates::failedPhase(const UpdaterError& error) {
    if (error.domain == UpdaterErrors::domain && error.code == UpdaterErrors::feedUnreachable)
        return LocalizedMessage(QStringLiteral("center.checkFailed.unreachable"));
    if (error.domain == UpdaterErrors::domain && error.code == UpdaterErrors::feedUnreadable)
        return LocalizedMessage(QStringLiteral("center.checkFailed.unreadable"));
    if (error.domain == refusalDomain || error.domain == probeDomain ||
        error.domain == backupDomain)
        return LocalizedMessage::make(QStringLiteral("center.checkFailed.refused"),
                                      error.description);
    return LocalizedMessage(QStringLiteral("center.failed"));
}

void AppUpdates::setCanCheck(bool canCheck) {
    m_canCheck = canCheck;
    emit canCheckChanged();
}

void AppUpdates::setSessionBusy(bool busy) {
    const bool was = this->busy();
    m_sessionBusy = busy;
    publishBusy(was);
}

void AppUpdates::setBackupBusy(bool busy) {
    const bool was = this->busy();
    m_backupBusy = busy;
    publishBusy(was);
}

void AppUpdates::publishBusy(bool wasBusy) {
    if (hostAlive())
        m_host->setUpdateSessionActive(busy());
    if (busy() != wasBusy)
        emit busyChanged();
}

void AppUpdates::setMessage(LocalizedMessage message) {
    m_message = std::move(message);
    emit messageChanged();
}

void AppUpdates::setPhase(LocalizedMessage phase) {
    m_phase = std::move(phase);
    emit phaseChanged();
}

void AppUpdates::setAvailableVersion(std::optional<QString> version) {
    m_availableVersion = std::move(version);
    emit availableVersionChanged();
}

} // namespace hn
