/*
 * Turns an icon id into a tinted image. requestImage() splits and checks the id, fetches the
 * parsed drawing from a cache shared under a mutex, and paints it through the private render();
 * the public render() parses the drawing afresh and needs no lock.
 */
#include "ui/app/IconImageProvider.h"

#include "ui/viewmodels/IconSet.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

namespace hn {
namespace {

constexpr int kDefaultSide = 24;

} // namespace

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

IconImageProvider::~IconImageProvider() = default;

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // The last slash separates name and colour, so "a/b/ff336699" gives the name "a/b" and the
    // colour "#ff336699", alpha first.
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    const QString name = id.left(slash);
    const QColor colour = QColor::fromString(QLatin1Char('#') + id.mid(slash + 1));
    // Width and height fall back separately: a request of 48 by 0 gives 48 by 24.
    const QSize side(requestedSize.width() > 0 ? requestedSize.width() : kDefaultSide,
                     requestedSize.height() > 0 ? requestedSize.height() : kDefaultSide);
    if (size)
        *size = side;
    if (slash < 0 || !IconSet::contains(name) || !colour.isValid()) {
        qWarning("Unknown icon \"%s\": add it to IconSet and resources/icons.", qPrintable(id));
        QImage empty(side, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    // The lock is held until the image is painted, because m_drawings[name] may rehash the table
    // and the renderer is shared between threads.
    std::lock_guard lock(m_mutex);
    std::shared_ptr<QSvgRenderer>& drawing = m_drawings[name];
    if (!drawing)
        drawing = std::make_shared<QSvgRenderer>(IconSet::resourcePath(name));
    return render(*drawing, colour, side);
}

QImage IconImageProvider::render(const QString& name, const QColor& colour, const QSize& size) {
    QSvgRenderer drawing(IconSet::resourcePath(name));
    return render(drawing, colour, size);
}

QImage IconImageProvider::render(QSvgRenderer& drawing, const QColor& colour, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Keep the drawing's coverage, take the colour: one drawing serves every tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

} // namespace hn
