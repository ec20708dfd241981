#pragma once

#include <QColor>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

// The launcher's one dark look: seven colours, defined here once. QML sees
// them as the singleton LauncherStyle; C++ reads the static functions. The
// two text colours below the palette are the window-wide defaults the main
// window sets (default text, console text), kept beside it so no view
// repeats a colour literal.
class LauncherStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor sidebar READ sidebar CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor consoleText READ consoleText CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)

public:
    using QObject::QObject;

    static QColor background();
    static QColor sidebar();
    static QColor surface();
    static QColor amber();
    static QColor muted();
    static QColor green();
    static QColor line();

    static QColor text();
    static QColor consoleText();

    // The bundled families (see Fonts); the look does not depend on the fonts
    // a machine happens to have.
    static QString fontFamily();
    static QString monospaceFamily();
};

} // namespace hn
