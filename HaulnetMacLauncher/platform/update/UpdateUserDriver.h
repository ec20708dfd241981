#pragma once

#include "platform/core/Updater.h"

#include <functional>

namespace hn {

// What the updater shows the user and asks of them, one cycle at a time. The updater's own
// window is the real one; tests answer in its place. Every call comes on the main thread, and
// a reply may be given later, from the event loop.
class UpdateUserDriver {
public:
    using Reply = std::function<void(bool proceed)>;
    // Why a check could not be made: the feed could not be fetched (no connection, no answer,
    // an error status, too large), or what came is no feed the updater can read.
    enum class CheckFailure { unreachable, unreadable };

    virtual ~UpdateUserDriver() = default;

    // An update was found: `reply(true)` downloads it, `reply(false)` ends the cycle.
    virtual void showUpdateFound(const UpdateItem& item, Reply reply) = 0;
    // A check the user asked for found nothing newer.
    virtual void showUpToDate() = 0;
    // The download began; `cancel` ends it (the reply may not come after dismiss()).
    virtual void showDownloadStarted(std::function<void()> cancel) = 0;
    // `expected` is the enclosure's length.
    virtual void showDownloadProgress(qint64 received, qint64 expected) = 0;
    virtual void showExtracting() = 0;
    // The new version is checked and ready: `reply(true)` installs it (and relaunches when the
    // program allows), `reply(false)` drops it.
    virtual void showReadyToInstall(const UpdateItem& item, Reply reply) = 0;
    virtual void showInstalling() = 0;
    // The program refused a check the user asked for; the error's description says why, in the
    // user's language.
    virtual void showRefusal(const UpdaterError& error) = 0;
    // A check the user asked for could not be made; nothing was found or downloaded. The
    // error's description is the developers' English, for the log.
    virtual void showCheckFailure(CheckFailure why, const UpdaterError& error) = 0;
    // The found update could not be downloaded, checked or installed; the running bundle is
    // unchanged.
    virtual void showFailure(const UpdaterError& error) = 0;
    // The cycle ended; whatever is open goes.
    virtual void dismiss() = 0;
};

} // namespace hn
