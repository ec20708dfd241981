#pragma once

#include <QHash>
#include <QQuickImageProvider>
#include <memory>
#include <mutex>

class QSvgRenderer;

namespace hn {

// Serves "image://icons/<name>/<aarrggbb>": the icon's SVG rendered at the
// requested size and filled with the colour wherever the drawing is opaque.
// An unknown name or colour gives a transparent image (and a warning), so a
// typo shows as a gap, never as a crash. Each drawing is read once: a view
// asks for the same symbol in several sizes and tints.
class IconImageProvider final : public QQuickImageProvider {
public:
    IconImageProvider();
    ~IconImageProvider() override;

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static QImage render(const QString& name, const QColor& colour, const QSize& size);

private:
    static QImage render(QSvgRenderer& drawing, const QColor& colour, const QSize& size);

    // Images may be asked for on the engine's image thread too.
    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_drawings;
};

} // namespace hn
