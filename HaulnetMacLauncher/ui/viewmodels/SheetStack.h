#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

// The order of a window's shown sheets: each sheet that comes up goes in
// front of those already shown, whatever the order its place was declared
// in, and when the front sheet goes, the one it covered is in front again.
// The sheet in front is drawn on top and holds the keyboard; every other
// shown sheet is covered (it takes no key, click or focus).
class SheetStack : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The shown sheets, the front one last.
    Q_PROPERTY(QList<QQuickItem*> shown READ shown NOTIFY changed)
    Q_PROPERTY(QQuickItem* front READ front NOTIFY changed)
public:
    explicit SheetStack(QObject* parent = nullptr);

    QList<QQuickItem*> shown() const;
    QQuickItem* front() const;

    // The sheet came up: it goes in front (again, if it was shown already).
    Q_INVOKABLE void raise(QQuickItem* sheet);
    // The sheet went.
    Q_INVOKABLE void remove(QQuickItem* sheet);
    // Where the sheet is drawn among the shown ones: 1 for the one at the
    // back; 0 for a sheet that is not shown.
    Q_INVOKABLE int level(QQuickItem* sheet) const;

    // Shown sheets are drawn from here up, above the window's content and
    // below the pickers' open lists.
    static constexpr qreal baseZ = 100;

signals:
    void changed();

private:
    void forget();
    void restack();

    QList<QPointer<QQuickItem>> m_shown;
};

} // namespace hn
