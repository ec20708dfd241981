#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

// The layer of a picker's open list, in the window's top layer: a focus
// scope that is shown only while its owner (the picker) is on screen,
// visible, enabled and in the layer's window, and still where it was when the list
// opened. It follows the owner through its own connections, because a
// Loader that drops the view holding the owner stops that view's QML at
// once, long before it deletes it: the owner's handlers no longer run, and
// the list would stay over the window.
//
// A list drawn in the top layer does not move with its picker: once the
// picker has moved (its page scrolled, the page above it grew, the window
// was resized), the layer stays hidden, so a list never lies where its
// picker is not and a click there never chooses.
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
    void watchPlace();
    void follow();
    bool ownerMoved() const;

    QPointer<QQuickItem> m_owner;
    QList<QMetaObject::Connection> m_watches;
    // The owner and every item above it: any of them moving moves the owner.
    QList<QMetaObject::Connection> m_placeWatches;
    QPointF m_place;
    bool m_left = false;
};

} // namespace hn
