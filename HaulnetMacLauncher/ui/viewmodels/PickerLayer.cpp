#include "ui/viewmodels/PickerLayer.h"

#include <QQuickWindow>

namespace hn {

PickerLayer::PickerLayer(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemIsFocusScope);
}

void PickerLayer::setOwner(QQuickItem* owner) {
    if (owner == m_owner)
        return;
    for (const QMetaObject::Connection& watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    m_owner = owner;
    if (owner) {
        m_watches << connect(owner, &QQuickItem::visibleChanged, this, &PickerLayer::follow)
                  << connect(owner, &QQuickItem::enabledChanged, this, &PickerLayer::follow)
                  << connect(owner, &QQuickItem::windowChanged, this, &PickerLayer::follow)
                  << connect(owner, &QObject::destroyed, this, &PickerLayer::follow);
    }
    follow();
    emit ownerChanged();
}

void PickerLayer::follow() {
    setVisible(m_owner && m_owner->window() && m_owner->isVisible() && m_owner->isEnabled());
}

} // namespace hn
