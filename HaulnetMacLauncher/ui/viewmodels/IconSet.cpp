/*
 * Turns a symbol name into the two addresses of its icon: the SVG in the resources and the image
 * URL that also carries the tint. Both are built by joining strings, without a look at the name
 * list, so an unknown name still gives a well-formed address; contains() is the separate check for
 * that.
 */
#include "ui/viewmodels/IconSet.h"

#include <QColor>

namespace hn {

const QStringList& IconSet::names() {
    // Built on the first call and shared afterwards, so callers may keep the reference. The order
    // is not strictly alphabetical, so a lookup must not assume sorting.
    static const QStringList list = {
        QStringLiteral("arrow.clockwise"),
        QStringLiteral("arrow.counterclockwise"),
        QStringLiteral("arrow.down.circle"),
        QStringLiteral("arrow.triangle.2.circlepath"),
        QStringLiteral("arrow.up.right"),
        QStringLiteral("card.glow"),
        QStringLiteral("checkmark"),
        QStringLiteral("chevron.down"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("checkmark.shield"),
        QStringLiteral("circle"),
        QStringLiteral("clock.arrow.circlepath"),
        QStringLiteral("display"),
        QStringLiteral("doc.on.doc"),
        QStringLiteral("exclamationmark.circle"),
        QStringLiteral("exclamationmark.circle.fill"),
        QStringLiteral("exclamationmark.shield"),
        QStringLiteral("exclamationmark.triangle"),
        QStringLiteral("folder"),
        QStringLiteral("globe"),
        QStringLiteral("lifepreserver"),
        QStringLiteral("list.bullet.rectangle"),
        QStringLiteral("mic"),
        QStringLiteral("mic.fill"),
        QStringLiteral("network"),
        QStringLiteral("play.fill"),
        QStringLiteral("slider.horizontal.3"),
        QStringLiteral("spinner.arc"),
        QStringLiteral("square.and.arrow.up"),
        QStringLiteral("square.grid.2x2"),
        QStringLiteral("star"),
        QStringLiteral("star.fill"),
        QStringLiteral("stop.fill"),
        QStringLiteral("terminal"),
        QStringLiteral("text.alignleft"),
        QStringLiteral("trash"),
        QStringLiteral("truck.box.fill"),
        QStringLiteral("waveform"),
        QStringLiteral("wrench.and.screwdriver"),
    };
    return list;
}

bool IconSet::contains(const QString& name) {
    // Compares whole names, case included: "star" and "star.fill" are separate entries.
    return names().contains(name);
}

QString IconSet::resourcePath(const QString& name) {
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

QUrl IconSet::source(const QString& name, const QColor& colour) {
    // Without the "#": in a URL it would start the fragment.
    return QUrl(QStringLiteral("image://icons/") + name + QLatin1Char('/') +
                colour.name(QColor::HexArgb).mid(1));
}

} // namespace hn
