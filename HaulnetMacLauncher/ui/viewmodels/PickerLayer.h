#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

// The layer of a picker's open list, in the window's top layer: a focus
// scope that is shown only while its owner (the picker) is on screen,
// visible, enabled and in a window. It follows the owner through its own
// connections, because a Loader that drops the view holding the owner stops
// that view's QML at once, long before it deletes it: the owner's handlers
// no longer run, and the list would stay over the window.
class PickerLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* owner READ owner WRITE setOwner NOTIFY ownerChanged)
public:
    explicit PickerLayer(QQuickItem* parent = nullptr);

    QQuickItem* owner() const { return m_owner; }
    void setOwner(QQuickItem* owner);

signals:
    void ownerChanged();

private:
    void follow();

    QPointer<QQuickItem> m_owner;
    QList<QMetaObject::Connection> m_watches;
};

} // namespace hn
