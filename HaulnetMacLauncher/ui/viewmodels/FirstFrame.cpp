#include "ui/viewmodels/FirstFrame.h"

#include <QQuickWindow>

namespace hn {

FirstFrame::FirstFrame(QQuickItem* parent) : QQuickItem(parent) {}

void FirstFrame::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange)
        watch(data.window);
}

void FirstFrame::watch(QQuickWindow* window) {
    disconnect(m_watch);
    if (m_shown || !window)
        return;
    // The render loop may swap frames on a thread of its own; the answer comes
    // back to this item's thread.
    m_watch = connect(window, &QQuickWindow::frameSwapped, this, &FirstFrame::markShown,
                      Qt::QueuedConnection);
    // A window that is on screen already draws a frame for the item that came in.
    window->update();
}

void FirstFrame::markShown() {
    if (m_shown)
        return;
    disconnect(m_watch);
    m_shown = true;
    emit shownChanged();
}

} // namespace hn
