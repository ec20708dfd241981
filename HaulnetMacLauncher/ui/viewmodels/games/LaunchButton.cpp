/*
 * Derives the launch button's look and its enabled flag from three booleans, then flattens the
 * result into a map for the view.
 */
#include "ui/viewmodels/games/LaunchButton.h"

#include "engine/l10n/L.h"

namespace hn {

LaunchButton LaunchButton::of(bool running, bool ready, bool updateSessionActive) {
    LaunchButton button;
    if (running) {
        button.state = State::running;
        button.text = L(QStringLiteral("Játék aktív"));
        button.accessibleName = L(QStringLiteral("Haulnet fut"));
        button.fillOpacity = 0.65;
    } else if (ready) {
        button.state = State::ready;
        button.symbol = QStringLiteral("play.fill");
        button.text = L(QStringLiteral("Launch Haulnet"));
        button.accessibleName = L(QStringLiteral("Haulnet indítása"));
    } else {
        // The state is not set here, since setup is the default of a new button.
        button.symbol = QStringLiteral("slider.horizontal.3");
        button.text = L(QStringLiteral("Beállítások"));
        button.accessibleName = L(QStringLiteral("Beállítások megnyitása"));
    }
    // Kept apart from the state: ready with an update session active still shows the play symbol
    // and launch text at full opacity, but cannot be pressed.
    button.enabled = !running && !updateSessionActive;
    return button;
}

QVariantMap LaunchButton::toMap() const {
    return {
        {QStringLiteral("busy"), state == State::running},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("text"), text},
        {QStringLiteral("accessibleName"), accessibleName},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("fillOpacity"), fillOpacity},
    };
}

} // namespace hn
