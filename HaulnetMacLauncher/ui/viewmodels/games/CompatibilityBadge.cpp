/*
 * Turns a version-check result into the symbol, texts and colour of a badge, then into a map keyed
 * by name for QML.
 */
#include "ui/viewmodels/games/CompatibilityBadge.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/LauncherStyle.h"

namespace hn {
namespace {

// A version that is not known shows as an em dash.
QString orDash(const std::optional<QString>& text) {
    return text.value_or(QStringLiteral("—"));
}

} // namespace

CompatibilityBadge CompatibilityBadge::of(const CompatibilityResult& result) {
    using State = CompatibilityResult::State;
    CompatibilityBadge badge;
    const bool compatible = result.state == State::compatible;
    // An unknown state shares the exclamation mark and amber with a mismatch; only the text tells
    // the two apart.
    badge.symbol =
        compatible ? QStringLiteral("checkmark.shield") : QStringLiteral("exclamationmark.shield");
    // There is no default branch, so a state added to the enum would leave the text empty until it
    // gets a case here.
    switch (result.state) {
    case State::compatible:
        badge.text = L(QStringLiteral("compat.ok"));
        break;
    case State::mismatch:
        badge.text = L(QStringLiteral("compat.mismatch"));
        break;
    case State::unknown:
        badge.text = L(QStringLiteral("compat.unknown"));
        break;
    }
    // With no installed version found, the first value is the dash and the second still shows the
    // supported version.
    badge.versions =
        L(QStringLiteral("compat.versions"), orDash(result.installed), orDash(result.supported));
    badge.color = compatible ? LauncherStyle::green() : LauncherStyle::amber();
    return badge;
}

QVariantMap CompatibilityBadge::toMap() const {
    return {
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("text"), text},
        {QStringLiteral("versions"), versions},
        {QStringLiteral("color"), color},
    };
}

} // namespace hn
