#include "ui/viewmodels/ScrollIntoView.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <algorithm>

namespace hn {

namespace {

bool placesChildren(const QQuickItem* item) {
    return item->inherits("QQuickBasePositioner") || item->inherits("QQuickLayout");
}

// Positioners and layouts place their children when the window polishes
// them, before the next frame; an item's place is final only after every
// one of them below `root` has run, the innermost first.
void polishLayouts(QQuickItem* root) {
    for (QQuickItem* child : root->childItems())
        polishLayouts(child);
    if (placesChildren(root))
        root->ensurePolished();
}

// The view's own size comes from the layouts around it, the outermost first
// (a window just made has not sized its page area yet).
void polishAround(QQuickItem* view) {
    QList<QQuickItem*> around;
    for (QQuickItem* each = view->parentItem(); each; each = each->parentItem()) {
        if (placesChildren(each))
            around.prepend(each);
    }
    for (QQuickItem* layout : std::as_const(around))
        layout->ensurePolished();
}

QQuickItem* shownNamed(QQuickItem* root, const QString& name) {
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = shownNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

qreal ScrollIntoView::contentYShowing(const Extent& view, qreal top, qreal bottom) {
    qreal target = view.contentY;
    const bool fits = bottom - top + 2 * margin <= view.height;
    if (fits) {
        if (top < margin)
            target += top - margin;
        else if (bottom > view.height - margin)
            target += bottom + margin - view.height;
    } else if (bottom <= 0 || top >= view.height) {
        target += top - margin;
    }
    return std::clamp(target, view.minimumY, std::max(view.minimumY, view.maximumY));
}

ScrollIntoView::ScrollIntoView(QObject* parent) : QObject(parent) {}

void ScrollIntoView::setFlickable(QQuickItem* flickable) {
    if (flickable == m_flickable)
        return;
    disconnect(m_windowWatch);
    disconnect(m_sizeWatch);
    m_flickable = flickable;
    m_waiting.clear();
    if (flickable) {
        m_windowWatch =
            connect(flickable, &QQuickItem::windowChanged, this, &ScrollIntoView::watchWindow);
        m_sizeWatch = connect(flickable, &QQuickItem::heightChanged, this, [this] {
            if (m_waiting)
                show(m_waiting);
        });
    }
    watchWindow();
    emit flickableChanged();
}

void ScrollIntoView::watchWindow() {
    disconnect(m_focusWatch);
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = m_flickable ? m_flickable->window() : nullptr;
    m_tabbing = false;
    if (m_window) {
        m_focusWatch = connect(m_window, &QQuickWindow::activeFocusItemChanged, this,
                               &ScrollIntoView::followFocus);
        m_window->installEventFilter(this);
    }
}

bool ScrollIntoView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            m_tabbing = event->type() == QEvent::KeyPress;
    }
    return QObject::eventFilter(watched, event);
}

void ScrollIntoView::followFocus() {
    QQuickWindow* window = m_flickable ? m_flickable->window() : nullptr;
    QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || !m_flickable->isAncestorOf(focused)) {
        m_focusAway = true;
        return;
    }
    const bool givenBack = m_focusAway && focused == m_focused && !m_tabbing;
    m_focused = focused;
    m_focusAway = false;
    if (!givenBack)
        show(focused);
}

ScrollIntoView::Extent ScrollIntoView::extent() const {
    const auto number = [this](const char* name) { return m_flickable->property(name).toReal(); };
    // A list's content may start above zero (its origin) and has margins.
    const qreal minimumY = number("originY") - number("topMargin");
    return {
        .contentY = number("contentY"),
        .height = m_flickable->height(),
        .minimumY = minimumY,
        .maximumY = number("originY") + number("contentHeight") + number("bottomMargin") -
                    m_flickable->height(),
    };
}

void ScrollIntoView::show(QQuickItem* item) {
    if (!m_flickable || !item || !m_flickable->isAncestorOf(item))
        return;
    polishAround(m_flickable);
    if (auto* content = m_flickable->property("contentItem").value<QQuickItem*>())
        polishLayouts(content);
    // A view its window has not sized yet (the window is being made) shows
    // the item once it has a size.
    if (m_flickable->height() <= 0) {
        m_waiting = item;
        return;
    }
    m_waiting.clear();
    const QRectF place = item->mapRectToItem(m_flickable, item->boundingRect());
    const Extent view = extent();
    const qreal target = contentYShowing(view, place.top(), place.bottom());
    if (!qFuzzyCompare(target + 1, view.contentY + 1))
        m_flickable->setProperty("contentY", target);
}

void ScrollIntoView::showNamed(const QString& name) {
    if (!m_flickable || name.isEmpty())
        return;
    if (auto* content = m_flickable->property("contentItem").value<QQuickItem*>()) {
        // The part may have just come up: the layout places it first.
        polishAround(m_flickable);
        polishLayouts(content);
        show(shownNamed(content, name));
    }
}

} // namespace hn
