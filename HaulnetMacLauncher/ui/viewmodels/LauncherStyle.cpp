/*
 * Holds the palette and font names as fixed values. Each colour is built on the first call of its
 * getter and copied out from then on, which fits the CONSTANT properties QML reads: no change
 * signal exists, so a value that varied at run time would not reach the bindings.
 */
#include "ui/viewmodels/LauncherStyle.h"

namespace hn {
namespace {

// Channels run from 0 to 1, not 0 to 255; alpha defaults to opaque.
QColor srgb(double red, double green, double blue, double alpha = 1.0) {
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue), static_cast<float>(alpha));
}

} // namespace

QColor LauncherStyle::background() {
    static const QColor colour = srgb(0.055, 0.064, 0.080);
    return colour;
}

QColor LauncherStyle::sidebar() {
    static const QColor colour = srgb(0.073, 0.083, 0.101);
    return colour;
}

QColor LauncherStyle::surface() {
    static const QColor colour = srgb(0.095, 0.108, 0.132);
    return colour;
}

QColor LauncherStyle::amber() {
    static const QColor colour = srgb(0.96, 0.72, 0.35);
    return colour;
}

QColor LauncherStyle::muted() {
    static const QColor colour = srgb(0.59, 0.63, 0.69);
    return colour;
}

QColor LauncherStyle::green() {
    static const QColor colour = srgb(0.43, 0.81, 0.65);
    return colour;
}

QColor LauncherStyle::line() {
    // White at 7.5% opacity, so the visible shade depends on what lies beneath it.
    static const QColor colour = srgb(1.0, 1.0, 1.0, 0.075);
    return colour;
}

QColor LauncherStyle::text() {
    static const QColor colour = srgb(0.92, 0.94, 0.96);
    return colour;
}

QColor LauncherStyle::consoleText() {
    static const QColor colour = srgb(0.70, 0.75, 0.79);
    return colour;
}

QString LauncherStyle::fontFamily() {
    return QStringLiteral("Inter");
}
QString LauncherStyle::monospaceFamily() {
    return QStringLiteral("DejaVu Sans Mono");
}

} // namespace hn
