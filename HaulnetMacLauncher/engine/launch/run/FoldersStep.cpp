/*
 * Settles where this launch works and makes its folders. The host's places are copied into the run
 * first, and PreflightStep later reads that copy. The command line is asked for and the banner
 * shown only when both folders are there, and then the next step starts. A failure ends the run
 * instead, with the console line written after the session has closed.
 */
#include "engine/launch/run/FoldersStep.h"

#include "engine/l10n/L.h"
#include "engine/launch/run/LaunchMessages.h"
#include "engine/launch/run/LaunchRun.h"
#include "engine/launch/run/LaunchRunHost.h"

#include <filesystem>
#include <system_error>

namespace hn {
namespace {

// What went wrong with the first folder that cannot be made, or nothing.
std::optional<QString> createFolders(const QStringList& folders) {
    for (const QString& folder : folders) {
        std::error_code error;
        // Makes missing parents too, and a folder that already exists sets no error, so repeated
        // launches pass.
        std::filesystem::create_directories(folder.toStdString(), error);
        if (error)
            return QStringLiteral("%1: %2").arg(folder, QString::fromStdString(error.message()));
    }
    return std::nullopt;
}

} // namespace

void FoldersStep::start() {
    run().places = host().places();
    const LaunchPlaces& places = run().places;
    if (auto failure =
            createFolders({places.machine.applicationDataDirectory, places.modsDirectory})) {
        LaunchOutcome outcome = LaunchOutcome::failure(
            QStringLiteral("storage"), LaunchIssue::storage, std::nullopt,
            L("HIBA: Az indítási környezet nem készíthető elő: %@\n", *failure));
        outcome.lineAfterSession = true;
        run().finish(outcome);
        return;
    }
    run().arguments = host().launchArguments();
    showBanner();
    run().next();
}

void FoldersStep::showBanner() {
    QString banner = L(LaunchMessages::banner);
    QString size = host().desktopSize();
    // A size of "2560x1440" becomes "2560×1440", because the banner writes its size with the
    // multiplication sign. The replacement below finds only the exact text "1920×1080", so every
    // translation of the banner must keep it.
    size.replace(QLatin1Char('x'), QChar(0x00D7));
    banner.replace(QString::fromUtf8("1920×1080"), size);
    host().replaceLog(banner);
}

} // namespace hn
