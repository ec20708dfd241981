/*
 * Runs an update cycle as a chain of asynchronous steps: beginCycle opens the session, the
 * delegate's answer leads to the feed, the user's to the download, a worker thread prepares the
 * bundle, and a second yes from the user leads to the swap. The steps keep their results in
 * m_session for the next ones, and a cycle ends in finishCycle, which clears the session and plans
 * the next check. Answers that may come late carry the number of their cycle and are dropped once
 * m_cycle has moved on. No check runs before start() has read the feed address and key.
 */
#include "platform/update/StandardUpdater.h"

#include "platform/core/QueuedContinuation.h"
#include "platform/core/UserDefaults.h"
#include "platform/update/AppcastFeed.h"
#include "platform/update/UpdateChoice.h"
#include "platform/update/UpdateUserDriver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFuture>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace hn {
namespace {

UpdaterError updaterError(int code, const QString& description) {
    return {UpdaterErrors::domain, code, description};
}

void relaunchDetached(const QString& bundlePath) {
    // Called after the swap, when this path holds the new bundle, so the program name comes from
    // the new Info.plist and may differ from the running one's.
    const Bundle bundle(bundlePath);
    const QString program = bundle.executablesPath() + u'/' +
                            bundle.infoValue(QStringLiteral("CFBundleExecutable")).toString();
    if (!QProcess::startDetached(program, {}))
        qWarning("The updated launcher could not be started: %s", qPrintable(program));
    // The quit waits for the event loop, so the install that called this returns before the
    // application ends.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

QString runningBundlePath(const QString& configured) {
    return configured.isEmpty() ? Bundle::main().bundlePath() : configured;
}

} // namespace

const QString StandardUpdater::automaticKey = QStringLiteral("SUEnableAutomaticChecks");
const QString StandardUpdater::lastCheckKey = QStringLiteral("SULastCheckTime");

// m_bundle reads its path from m_setup, not from the moved-from parameter, so m_setup must stay
// declared before m_bundle in the class.
StandardUpdater::StandardUpdater(UpdaterDelegate& delegate, UpdateUserDriver& driver,
                                 StandardUpdaterSetup setup)
    : m_delegate(delegate), m_driver(driver), m_setup(std::move(setup)),
      m_bundle(runningBundlePath(m_setup.bundlePath)) {
    if (!m_setup.relaunch)
        m_setup.relaunch = relaunchDetached;
    m_network.setAutoDeleteReplies(false);
    m_schedule.setSingleShot(true);
    connect(&m_schedule, &QTimer::timeout, this, [this] { beginCycle(false); });
    m_reset.setSingleShot(true);
    connect(&m_reset, &QTimer::timeout, this, &StandardUpdater::schedule);
}

StandardUpdater::~StandardUpdater() {
    // The fetch writes into the buffer or file the session owns, so it goes first, before the
    // members are destroyed.
    delete m_fetch.data();
    if (m_session && m_session->staging)
        m_session->staging->remove();
}

bool StandardUpdater::canCheckForUpdates() const {
    return m_started && !m_session;
}

bool StandardUpdater::automaticallyChecksForUpdates() const {
    return defaults().boolValue(automaticKey);
}

void StandardUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    const bool was = automaticallyChecksForUpdates();
    // The choice is stored even when it equals the current value; only a real change moves the
    // timer and signals. Switching off stops the pending check through schedule() but leaves a
    // running cycle alone.
    defaults().setValue(automaticKey, enabled);
    if (was == enabled)
        return;
    schedule();
    emit automaticallyChecksForUpdatesChanged(enabled);
}

void StandardUpdater::resetUpdateCycleAfterShortDelay() {
    // No check may start during the delay. Another call restarts m_reset, so several calls in a
    // row lead to one schedule().
    m_schedule.stop();
    m_reset.start(m_setup.resetDelay);
}

void StandardUpdater::start() {
    if (m_started)
        return;
    const QVariantMap info = m_bundle.infoDictionaryOrEmpty();
    m_feedUrl = QUrl(info.value(QStringLiteral("SUFeedURL")).toString());
    m_publicKey = info.value(QStringLiteral("SUPublicEDKey")).toString();
    // Set before the signal and schedule() below, since both canCheckForUpdates() and schedule()
    // depend on it.
    m_started = true;
    sweepLeftovers();
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    schedule();
}

// An update folder holds up to 1 GiB of download and 4 GiB unpacked, so what earlier runs
// left beside the bundle goes at the start, off the main thread. The folders are listed here,
// before this run can make one of its own.
void StandardUpdater::sweepLeftovers() {
    if (m_bundle.bundlePath().isEmpty())
        return;
    const QStringList leftovers = BundleSwap::leftovers(m_bundle.bundlePath());
    if (leftovers.isEmpty())
        return;
    // Nobody waits for it: the names are this run's to forget.
    static_cast<void>(QtConcurrent::run([leftovers, removeAll = m_setup.fileSystem.removeAll] {
        // Works on copies of the list and of removeAll, not on this object, which may be gone
        // before the work ends. A folder that stays is logged and the others are still tried.
        for (const QString& path : leftovers) {
            if (!removeAll(path))
                qWarning("What an earlier update left at %s could not be removed entirely.",
                         qPrintable(path));
        }
    }));
}

UserDefaults& StandardUpdater::defaults() const {
    return m_setup.defaults ? *m_setup.defaults : UserDefaults::standard();
}

// The next scheduled check: an interval after the last one, but never sooner than the first
// delay after now; none while automatic checks are off or a cycle runs.
void StandardUpdater::schedule() {
    m_schedule.stop();
    if (!m_started || m_session || !automaticallyChecksForUpdates())
        return;
    const auto last = QDateTime::fromString(
        defaults().stringValue(lastCheckKey).value_or(QString()), Qt::ISODate);
    const qint64 interval = m_setup.checkInterval.count();
    // Without a readable last time a whole interval counts as passed, so the check is due after
    // the first delay.
    const qint64 sinceLast =
        last.isValid() ? last.msecsTo(QDateTime::currentDateTimeUtc()) : interval;
    // All in milliseconds. With an interval of 24 hours and a last check 23 hours ago, 86400000 -
    // 82800000 leaves 3600000, one hour; after 30 hours the difference is negative and the first
    // delay is used.
    const qint64 wait = std::max<qint64>(interval - sinceLast, m_setup.firstCheckDelay.count());
    // QTimer takes an int, which ends at about 24.8 days in milliseconds; a longer wait is cut to
    // that instead of overflowing.
    m_schedule.start(static_cast<int>(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void StandardUpdater::setSession(bool active) {
    if (active == sessionInProgress())
        return;
    // A new cycle starts from an empty state. The reset destroys the item, the buffer and the
    // archive file, so nothing may use them afterwards. The signals follow the change, so their
    // listeners read the new state.
    if (active)
        m_session.emplace();
    else
        m_session.reset();
    emit sessionInProgressChanged(active);
    emit canCheckForUpdatesChanged(canCheckForUpdates());
}

void StandardUpdater::beginCycle(bool userInitiated) {
    if (!m_started || m_session)
        return;
    // The number advances here and again in finishCycle: a first cycle runs as 1, its end makes it
    // 2 and the next cycle runs as 3, so an answer meant for 1 matches neither.
    ++m_cycle;
    m_schedule.stop();
    setSession(true);
    m_session->userInitiated = userInitiated;
    // A refused check counts as one: while the game runs, the next try waits for the interval
    // instead of asking again every minute.
    defaults().setValue(lastCheckKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    const quint64 cycle = m_cycle;
    m_delegate.mayCheck([this, self = QPointer(this), cycle](std::optional<UpdaterError> refusal) {
        // The delegate may answer after this object is gone, so self is tested before any member
        // is read.
        if (self && cycle == m_cycle && m_session)
            answered(refusal);
    });
}

void StandardUpdater::answered(const std::optional<UpdaterError>& refusal) {
    if (refusal) {
        // The user hears why their check did not run; a scheduled one waits quietly.
        if (m_session->userInitiated)
            m_driver.showRefusal(*refusal);
        // The refusal is passed on as the cycle's error, so the delegate hears of it and the
        // driver is not asked to dismiss.
        finishCycle(refusal);
        return;
    }
    fetchFeed();
}

void StandardUpdater::fetchFeed() {
    // The session owns the buffer because it must outlive this function while the fetch fills it.
    // The callback needs no cycle number, as finishCycle deletes the fetch along with its cycle.
    m_session->feed = std::make_unique<QBuffer>();
    m_session->feed->open(QIODevice::WriteOnly);
    m_fetch = UpdateFetch::start(m_network, m_feedUrl, m_setup.ssl, *m_session->feed,
                                 m_setup.feedLimits, nullptr, [this](const QString& error) {
                                     if (!error.isEmpty())
                                         checkFailed(UpdateUserDriver::CheckFailure::unreachable,
                                                     QStringLiteral("The update feed could not "
                                                                    "be read: %1.")
                                                         .arg(error));
                                     else
                                         feedArrived();
                                 });
}

void StandardUpdater::feedArrived() {
    std::vector<UpdateItem> items;
    try {
        items = AppcastFeed::parse(m_session->feed->data(), {});
    } catch (const AppcastFeed::Error& error) {
        checkFailed(UpdateUserDriver::CheckFailure::unreadable, QString::fromUtf8(error.what()));
        return;
    }
    const auto item =
        UpdateChoice::best(items, m_bundle.infoValue(QStringLiteral("CFBundleVersion")).toString(),
                           m_delegate.channelsToOffer());
    // Having nothing to offer is a normal end without an error, and only a user who asked is told.
    if (!item) {
        if (m_session->userInitiated)
            m_driver.showUpToDate();
        finishCycle(std::nullopt);
        return;
    }
    offer(*item);
}

void StandardUpdater::offer(const UpdateItem& item) {
    // Copied into the session because the caller's item is a local that is gone by the time the
    // user answers.
    m_session->item = item;
    m_delegate.updateFound(item);
    const quint64 cycle = m_cycle;
    m_driver.showUpdateFound(item, [this, cycle](bool proceed) {
        if (cycle != m_cycle || !m_session)
            return;
        if (proceed)
            download();
        else
            finishCycle(std::nullopt);
    });
}

void StandardUpdater::download() {
    const UpdateItem& item = *m_session->item;
    // The length the feed states is tested before a folder is made or a byte is fetched.
    if (item.length > m_setup.maximumDownloadBytes) {
        abort(QStringLiteral("The update is %1 bytes, more than the %2 accepted.")
                  .arg(item.length)
                  .arg(m_setup.maximumDownloadBytes));
        return;
    }
    try {
        // Kept in the session at once, so that finishCycle removes the folder whichever later step
        // fails. It lies beside the bundle because a rename cannot cross file systems.
        m_session->staging = UpdateStaging::create(m_bundle.bundlePath());
    } catch (const std::runtime_error& error) {
        abort(QString::fromUtf8(error.what()));
        return;
    }
    m_session->archive = std::make_unique<QFile>(m_session->staging->archivePath());
    if (!m_session->archive->open(QIODevice::WriteOnly)) {
        abort(QStringLiteral("The update cannot be stored at %1: %2.")
                  .arg(m_session->archive->fileName(), m_session->archive->errorString()));
        return;
    }
    m_delegate.downloadStarting();
    const quint64 cycle = m_cycle;
    m_driver.showDownloadStarted([this, cycle] {
        // The QPointer turns null when the fetch is deleted, so a late cancel finds nothing to
        // stop.
        if (cycle == m_cycle && m_fetch)
            cancelDownload();
    });
    UpdateFetch::Limits limits = m_setup.feedLimits;
    // The feed's own size limit does not fit an archive. Both bounds become the stated length, so
    // for an item of 52428800 bytes the maximum and the exact size are both 52428800.
    limits.maximumBytes = item.length;
    limits.exactBytes = item.length;
    limits.wholeTimeout = m_setup.downloadTimeout;
    m_fetch = UpdateFetch::start(
        m_network, item.downloadUrl, m_setup.ssl, *m_session->archive, limits,
        [this](qint64 received, qint64 expected) {
            m_driver.showDownloadProgress(received, expected);
        },
        [this](const QString& error) { downloadEnded(error); });
}

void StandardUpdater::cancelDownload() {
    // Deleted before the delegate is told, so the fetch cannot report an end of its own for a
    // download the user gave up. The QPointer is then null, which makes the delete in finishCycle
    // harmless.
    delete m_fetch.data();
    m_delegate.downloadCancelled();
    finishCycle(std::nullopt);
}

void StandardUpdater::downloadEnded(const QString& error) {
    // Closing writes out what QFile still buffers, which must happen before the worker reads the
    // archive.
    m_session->archive->close();
    if (!error.isEmpty()) {
        abort(QStringLiteral("The update could not be downloaded: %1.").arg(error));
        return;
    }
    m_delegate.downloadFinished();
    m_delegate.extractionStarting();
    m_driver.showExtracting();
    const quint64 cycle = m_cycle;
    // The worker gets copies of all it needs, since the session may end while it runs. Exceptions
    // become text inside it, so the result is either a path with an empty error or an empty path
    // with the reason.
    thenQueued(QtConcurrent::run([staging = *m_session->staging, item = *m_session->item,
                                  key = m_publicKey, running = m_bundle,
                                  limits = m_setup.archiveLimits]() -> std::pair<QString, QString> {
                   try {
                       return {staging.prepare(item, key, running, limits), QString()};
                   } catch (const std::exception& error) {
                       return {QString(), QString::fromUtf8(error.what())};
                   }
               }),
               this, [this, cycle](const std::pair<QString, QString>& result) {
                   // Back on this object's thread, where m_cycle and m_session may be read without
                   // a lock.
                   if (cycle == m_cycle && m_session)
                       prepareArrived(result.first, result.second);
               });
}

void StandardUpdater::prepareArrived(const QString& bundle, const QString& error) {
    if (!error.isEmpty()) {
        abort(error);
        return;
    }
    // The path is kept until the user answers; a no ends the cycle, which removes the staging
    // folder.
    m_session->newBundle = bundle;
    const quint64 cycle = m_cycle;
    m_driver.showReadyToInstall(*m_session->item, [this, cycle](bool proceed) {
        if (cycle != m_cycle || !m_session)
            return;
        if (proceed)
            install();
        else
            finishCycle(std::nullopt);
    });
}

void StandardUpdater::install() {
    m_delegate.installStarting();
    m_driver.showInstalling();
    QString leftBehind;
    try {
        leftBehind =
            BundleSwap(m_setup.fileSystem).install(m_bundle.bundlePath(), m_session->newBundle);
    } catch (const BundleSwap::Error& error) {
        abort(QString::fromUtf8(error.what()));
        return;
    }
    // The new bundle is already in place, so this is only a warning; the sweep at a later start
    // can try the old one again.
    if (!leftBehind.isEmpty())
        qWarning("The previous launcher could not be removed after the update; it stays at %s",
                 qPrintable(leftBehind));
    // The delegate is asked while the session is still open, but the relaunch comes last:
    // finishCycle must first clear the staging folder and report the end, because the default
    // relaunch quits the application.
    const bool relaunch = m_delegate.mayRelaunch();
    finishCycle(std::nullopt);
    if (relaunch)
        m_setup.relaunch(m_bundle.bundlePath());
}

void StandardUpdater::checkFailed(UpdateUserDriver::CheckFailure why, const QString& description) {
    const UpdaterError error = updaterError(why == UpdateUserDriver::CheckFailure::unreachable
                                                ? UpdaterErrors::feedUnreachable
                                                : UpdaterErrors::feedUnreadable,
                                            description);
    qWarning("Update check failed: %s", qPrintable(description));
    // A scheduled check that fails bothers nobody; the user hears of the check they asked for.
    if (m_session->userInitiated)
        m_driver.showCheckFailure(why, error);
    // The time of the check was stored when the cycle began, so a failed check also waits out the
    // interval before the next scheduled one.
    finishCycle(error);
}

// A failure after an update was found and offered.
void StandardUpdater::abort(const QString& description) {
    const UpdaterError error = updaterError(UpdaterErrors::updateFailed, description);
    qWarning("Update failed: %s", qPrintable(description));
    m_delegate.updateAborted(error);
    // Shown in scheduled cycles too, unlike a failed check, because the user has already agreed to
    // this update.
    m_driver.showFailure(error);
    finishCycle(error);
}

void StandardUpdater::finishCycle(const std::optional<UpdaterError>& error) {
    // Advanced first, so that any answer still on its way is out of date before the cleanup
    // starts.
    ++m_cycle;
    // The fetch must go before setSession(false) destroys the buffer or file it writes to.
    delete m_fetch.data();
    if (m_session->staging)
        m_session->staging->remove();
    // An error was either shown by the caller or, in a scheduled check, kept quiet, so only an end
    // without one dismisses the driver's display.
    if (!error)
        m_driver.dismiss();
    setSession(false);
    m_delegate.updateCycleFinished(error);
    // Must follow setSession(false), as schedule() sets no timer while a session exists.
    schedule();
}

} // namespace hn
