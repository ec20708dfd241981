#include "ui/viewmodels/PickerLayer.h"

#include <QQuickWindow>

namespace hn {

namespace {

void disconnectAll(QList<QMetaObject::Connection>& connections) {
    for (const QMetaObject::Connection& connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
}

} // namespace

PickerLayer::PickerLayer(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemIsFocusScope);
}

void PickerLayer::setOwner(QQuickItem* owner) {
    if (owner == m_owner)
        return;
    disconnectAll(m_watches);
    m_owner = owner;
    m_left = false;
    if (owner) {
        m_watches << connect(owner, &QQuickItem::visibleChanged, this, &PickerLayer::follow)
                  << connect(owner, &QQuickItem::enabledChanged, this, &PickerLayer::follow)
                  << connect(owner, &QQuickItem::windowChanged, this, &PickerLayer::follow)
                  << connect(owner, &QObject::destroyed, this, &PickerLayer::follow);
        m_place = owner->mapToScene(QPointF());
    }
    watchPlace();
    follow();
    emit ownerChanged();
}

// Qt Quick tells no item that its place in the scene changed, only that its
// own x or y did; so the owner and each item above it are watched, and the
// chain again whenever one of them is put under another parent.
void PickerLayer::watchPlace() {
    disconnectAll(m_placeWatches);
    const auto moved = [this] {
        watchPlace();
        follow();
    };
    for (QQuickItem* each = m_owner; each; each = each->parentItem()) {
        m_placeWatches << connect(each, &QQuickItem::xChanged, this, &PickerLayer::follow)
                       << connect(each, &QQuickItem::yChanged, this, &PickerLayer::follow)
                       << connect(each, &QQuickItem::parentChanged, this, moved);
    }
}

bool PickerLayer::ownerMoved() const {
    return m_owner && m_owner->mapToScene(QPointF()) != m_place;
}

void PickerLayer::follow() {
    // Once moved, the list is gone for good: the picker opens a new one.
    m_left = m_left || ownerMoved();
    setVisible(!m_left && m_owner && m_owner->window() && m_owner->window() == window() &&
               m_owner->isVisible() && m_owner->isEnabled());
}

} // namespace hn
