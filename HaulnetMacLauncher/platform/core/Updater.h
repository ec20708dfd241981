#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace hn {

// An error that the updater or its delegate reports: a domain naming who raised it, a code
// inside that domain and a text for the user that says what went wrong.
struct UpdaterError {
    QString domain;
    int code = 0;
    QString description;

    friend bool operator==(const UpdaterError&, const UpdaterError&) = default;
};

// The updater's own errors, in its domain "Haulnet.Updater"; the code says what failed.
namespace UpdaterErrors {
inline const QString domain = QStringLiteral("Haulnet.Updater");
// A found update could not be downloaded, checked or installed.
inline constexpr int updateFailed = 1;
// No check was made: the feed could not be fetched, or what came is no feed.
inline constexpr int feedUnreachable = 2;
inline constexpr int feedUnreadable = 3;
} // namespace UpdaterErrors

// One release of the update feed. The updater offers at most one per cycle.
struct UpdateItem {
    QString title;
    // The build number ("CFBundleVersion" of the new bundle), which decides what is newer.
    QString version;
    // What the user is shown ("CFBundleShortVersionString"); the build number when the feed
    // gives none.
    QString displayVersion;
    // Empty for the default channel.
    QString channel;
    QUrl releaseNotesUrl;
    QUrl downloadUrl;
    qint64 length = 0;
    // The Ed25519 signature of the whole archive, as it stands in the feed (Base64).
    QString edSignature;

    QString displayVersionString() const {
        return displayVersion.isEmpty() ? version : displayVersion;
    }

    friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

// What the updater asks of the program and tells it, always on the main thread. The updater
// calls the phase callbacks in this order within one cycle, skipping what does not happen:
// updateFound, downloadStarting, downloadFinished, extractionStarting, installStarting; a
// cycle ends with exactly one updateCycleFinished, after downloadCancelled or updateAborted
// when it ended early.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    // Called once with the answer of mayCheck: nothing allows the check, an error refuses it.
    using CheckAnswer = std::function<void(std::optional<UpdaterError> refusal)>;

    // Asked before every check, scheduled or user-initiated. The delegate calls `answer` once,
    // on the main thread, at once or later from the event loop (it may have to ask a slow
    // program first, and the window goes on meanwhile). An error refuses the check: the cycle
    // then ends with updateCycleFinished(that error), and a check the user started shows the
    // error's description, which is written for them. (The refusal is a value, not an
    // exception: the updater asks from inside Qt's event delivery, which an exception must
    // never cross.)
    virtual void mayCheck(CheckAnswer answer) = 0;
    // Asked after a successful install; false leaves the new version for the next start.
    virtual bool mayRelaunch() = 0;
    // The channels offered besides the default one (the feed's items without a channel).
    virtual QSet<QString> channelsToOffer() = 0;

    virtual void updateFound(const UpdateItem& item) = 0;
    virtual void downloadStarting() = 0;
    virtual void downloadFinished() = 0;
    virtual void extractionStarting() = 0;
    virtual void installStarting() = 0;
    // The user cancelled the download in the updater's window.
    virtual void downloadCancelled() = 0;
    // The found update could not be downloaded, verified, unpacked or installed; the running
    // bundle is as it was.
    virtual void updateAborted(const UpdaterError& error) = 0;
    // The end of every cycle, also of one that found nothing newer (no error then).
    virtual void updateCycleFinished(const std::optional<UpdaterError>& error) = 0;
};

// The updater itself: its two observable states, the automatic-check setting (which the
// updater stores itself) and a restart of the update cycle.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool sessionInProgress READ sessionInProgress NOTIFY sessionInProgressChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    using QObject::QObject;

    // Whether a user-initiated check may start now (started, and no session in progress).
    virtual bool canCheckForUpdates() const = 0;
    // From a check's start until its cycle has finished.
    virtual bool sessionInProgress() const = 0;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;

    // Drops the schedule and any offer in hand (after a change of channel) and starts the
    // cycle again after a short delay; the next check then asks the delegate anew.
    virtual void resetUpdateCycleAfterShortDelay() = 0;

    // Calls `observer` with the current value now and with every change after it, for as long
    // as `context` lives; the returned connection ends it earlier.
    QMetaObject::Connection observeCanCheckForUpdates(QObject* context,
                                                      std::function<void(bool)> observer) {
        observer(canCheckForUpdates());
        return connect(this, &Updater::canCheckForUpdatesChanged, context, std::move(observer));
    }
    QMetaObject::Connection observeSessionInProgress(QObject* context,
                                                     std::function<void(bool)> observer) {
        observer(sessionInProgress());
        return connect(this, &Updater::sessionInProgressChanged, context, std::move(observer));
    }

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void sessionInProgressChanged(bool inProgress);
    void automaticallyChecksForUpdatesChanged(bool enabled);
};

// The updater's controller. It is made not yet started, with its delegate and no driver of
// its own user interface, so the updater's own small window is used.
class UpdaterController {
public:
    virtual ~UpdaterController() = default;

    // Starts the updater: reads its configuration and schedules the automatic checks. Once.
    virtual void startUpdater() = 0;
    // A user-initiated check (the standard check action); ignored while a session runs.
    virtual void checkForUpdates() = 0;
    virtual Updater& updater() = 0;
};

// Makes a controller for `delegate`, which must outlive it. The program's is
// LauncherUpdater::makeController (ui/app/LauncherUpdater.h), the updater of this OS in the
// launcher's look and texts; tests of the driver hand in FakeUpdaterFactory
// (platform/fakes/FakeUpdater.h).
using UpdaterControllerFactory =
    std::function<std::unique_ptr<UpdaterController>(UpdaterDelegate& delegate)>;

} // namespace hn
