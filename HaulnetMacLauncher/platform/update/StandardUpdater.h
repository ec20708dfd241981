#pragma once

#include "platform/core/Bundle.h"
#include "platform/core/Updater.h"
#include "platform/update/StandardUpdaterSetup.h"
#include "platform/update/UpdateStaging.h"
#include "platform/update/UpdateUserDriver.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <optional>

class QBuffer;
class QFile;

namespace hn {

// What one cycle holds while it runs.
struct UpdateCycleState {
    bool userInitiated = false;
    std::optional<UpdateItem> item;
    std::optional<UpdateStaging> staging;
    std::unique_ptr<QFile> archive;
    std::unique_ptr<QBuffer> feed;
    QString newBundle;
};

// The updater of this OS. One cycle: ask the delegate, fetch the feed, choose the item, ask the
// user, download it into a fresh folder beside the bundle, verify its signature, unpack and
// check it (off the main thread), ask the user again, swap the bundles and relaunch when the
// delegate allows. The running bundle changes only in the swap, and only as a whole.
class StandardUpdater final : public Updater {
    Q_OBJECT

public:
    StandardUpdater(UpdaterDelegate& delegate, UpdateUserDriver& driver,
                    StandardUpdaterSetup setup);
    ~StandardUpdater() override;

    bool canCheckForUpdates() const override;
    bool sessionInProgress() const override { return m_session.has_value(); }
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void resetUpdateCycleAfterShortDelay() override;

    // Reads the feed and key from the bundle, removes what earlier runs left beside it (update
    // folders, old bundles) off the main thread, and schedules the first check.
    void start();
    // A check the user asked for; ignored before the start and while a session runs.
    void checkForUpdates() { beginCycle(true); }

    static const QString automaticKey;
    static const QString lastCheckKey;

private:
    void beginCycle(bool userInitiated);
    // The delegate's answer to the cycle's question whether it may check.
    void answered(const std::optional<UpdaterError>& refusal);
    void fetchFeed();
    void feedArrived();
    void offer(const UpdateItem& item);
    void download();
    void downloadEnded(const QString& error);
    void cancelDownload();
    void prepareArrived(const QString& bundle, const QString& error);
    void install();
    void checkFailed(UpdateUserDriver::CheckFailure why, const QString& description);
    void abort(const QString& description);
    void finishCycle(const std::optional<UpdaterError>& error);
    void schedule();
    void sweepLeftovers();

    UserDefaults& defaults() const;
    void setSession(bool active);

    UpdaterDelegate& m_delegate;
    UpdateUserDriver& m_driver;
    StandardUpdaterSetup m_setup;
    Bundle m_bundle;
    QUrl m_feedUrl;
    QString m_publicKey;
    bool m_started = false;
    std::optional<UpdateCycleState> m_session;
    QNetworkAccessManager m_network;
    QPointer<UpdateFetch> m_fetch;
    QTimer m_schedule;
    QTimer m_reset;
    // Advances with every cycle, so a worker's late result finds its cycle gone.
    quint64 m_cycle = 0;
};

} // namespace hn
