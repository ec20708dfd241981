#pragma once

#include <QQuickImageProvider>

namespace hn {

// Serves "image://icons/<name>/<aarrggbb>": the icon's SVG rendered at the
// requested size and filled with the colour wherever the drawing is opaque.
// An unknown name or colour gives a transparent image (and a warning), so a
// typo shows as a gap, never as a crash.
class IconImageProvider final : public QQuickImageProvider {
public:
    IconImageProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static QImage render(const QString& name, const QColor& colour, const QSize& size);
};

} // namespace hn
