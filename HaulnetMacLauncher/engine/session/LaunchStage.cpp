/*
 * Maps launch stages to their stored names, their localized titles and a running-or-ended answer.
 * The stored name is the one source for reading back: fromRawValue tries each listed stage's
 * rawValue. A new stage therefore has to be added to the enum, the list and its size, and each
 * switch here.
 */
#include "engine/session/LaunchStage.h"

#include "engine/l10n/L.h"

namespace hn::LaunchStages {

const std::array<LaunchStage, 9>& allCases() {
    // A stage left out of this list could still be written by rawValue but no longer read back.
    static const std::array<LaunchStage, 9> cases = {
        LaunchStage::checking, LaunchStage::steam,     LaunchStage::updating,
        LaunchStage::starting, LaunchStage::playing,   LaunchStage::finished,
        LaunchStage::failed,   LaunchStage::cancelled, LaunchStage::interrupted};
    return cases;
}

QString rawValue(LaunchStage stage) {
    switch (stage) {
    case LaunchStage::checking:
        return QStringLiteral("checking");
    case LaunchStage::steam:
        return QStringLiteral("steam");
    case LaunchStage::updating:
        return QStringLiteral("updating");
    case LaunchStage::starting:
        return QStringLiteral("starting");
    case LaunchStage::playing:
        return QStringLiteral("playing");
    case LaunchStage::finished:
        return QStringLiteral("finished");
    case LaunchStage::failed:
        return QStringLiteral("failed");
    case LaunchStage::cancelled:
        return QStringLiteral("cancelled");
    case LaunchStage::interrupted:
        return QStringLiteral("interrupted");
    }
    // Only a value outside the enumerators gets here; its empty text is no stage's name, so
    // fromRawValue turns it into nothing.
    return {};
}

std::optional<LaunchStage> fromRawValue(const QString& text) {
    // Searching through rawValue avoids a second table that could drift from the first; nine
    // comparisons at most.
    for (LaunchStage stage : allCases()) {
        if (rawValue(stage) == text)
            return stage;
    }
    return std::nullopt;
}

bool isRunning(LaunchStage stage) {
    switch (stage) {
    case LaunchStage::checking:
    case LaunchStage::steam:
    case LaunchStage::updating:
    case LaunchStage::starting:
    case LaunchStage::playing:
        return true;
    // The default takes in the four ending stages. It also means that a newly added stage counts
    // as ended, without a compiler warning, until it is listed above.
    default:
        return false;
    }
}

// Looks the text up on each call and keeps no copy here. The keys are written out in full, so
// renaming a raw value does not change them and both must be kept in step.
QString title(LaunchStage stage) {
    switch (stage) {
    case LaunchStage::checking:
        return L(QStringLiteral("stage.checking"));
    case LaunchStage::steam:
        return L(QStringLiteral("stage.steam"));
    case LaunchStage::updating:
        return L(QStringLiteral("stage.updating"));
    case LaunchStage::starting:
        return L(QStringLiteral("stage.starting"));
    case LaunchStage::playing:
        return L(QStringLiteral("stage.playing"));
    case LaunchStage::finished:
        return L(QStringLiteral("stage.finished"));
    case LaunchStage::failed:
        return L(QStringLiteral("stage.failed"));
    case LaunchStage::cancelled:
        return L(QStringLiteral("stage.cancelled"));
    case LaunchStage::interrupted:
        return L(QStringLiteral("stage.interrupted"));
    }
    return {};
}

} // namespace hn::LaunchStages
