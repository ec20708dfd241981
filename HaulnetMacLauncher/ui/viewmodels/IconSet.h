#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

// Our own monochrome icons, one SVG per symbol name (":/icons/<name>.svg"),
// drawn black on transparent and tinted when shown. QML sees the singleton
// Icons; `source(name, colour)` is the image URL of the tinted icon.
class IconSet : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Icons)
    QML_SINGLETON
public:
    using QObject::QObject;

    // Every symbol name the views use.
    static const QStringList& names();
    static bool contains(const QString& name);
    // The SVG resource of `name` (it exists for every name in names()).
    static QString resourcePath(const QString& name);

    // "image://icons/<name>/<aarrggbb>", served by IconImageProvider.
    Q_INVOKABLE static QUrl source(const QString& name, const QColor& colour);
};

} // namespace hn
