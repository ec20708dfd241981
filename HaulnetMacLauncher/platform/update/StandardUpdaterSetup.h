#pragma once

#include "platform/update/BundleSwap.h"
#include "platform/update/UpdateArchive.h"
#include "platform/update/UpdateFetch.h"

#include <QSslConfiguration>
#include <QString>
#include <chrono>
#include <functional>

namespace hn {

class UserDefaults;

// Everything the updater takes from the machine; the defaults are the real values.
struct StandardUpdaterSetup {
    // The running bundle; its Info.plist names the feed ("SUFeedURL") and the key
    // ("SUPublicEDKey"). Empty: the bundle of the running program.
    QString bundlePath;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Keeps the automatic-check setting and the time of the last check. Null: the standard store.
    UserDefaults* defaults = nullptr;

    std::chrono::milliseconds checkInterval = std::chrono::hours(24);
    // The first scheduled check waits at least this long after the start, so that it never
    // competes with the window's first frames.
    std::chrono::milliseconds firstCheckDelay = std::chrono::minutes(1);
    std::chrono::milliseconds resetDelay = std::chrono::seconds(1);

    UpdateFetch::Limits feedLimits;
    // The largest enclosure length accepted; the download is bounded by the length itself.
    qint64 maximumDownloadBytes = qint64(1) << 30;
    std::chrono::milliseconds downloadTimeout = std::chrono::hours(1);
    UpdateArchive::Limits archiveLimits;
    BundleSwap::FileSystem fileSystem = BundleSwap::FileSystem::real();

    // Starts the installed bundle's program and ends this one. The default starts it detached
    // and quits the application from the event loop.
    std::function<void(const QString& bundlePath)> relaunch;
};

} // namespace hn
