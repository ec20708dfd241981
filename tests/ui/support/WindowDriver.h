#pragma once

#include "ui/viewmodels/PressGuard.h"

#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace hn::test {

// Reaches the items of a shown window as a user does: finds them by name or
// by what they read, scrolls their page to them, clicks them, picks from
// pickers and presses keys, and lets the window settle after each step. The
// window's clock (for its press rules) stands still unless the test moves it.
class WindowDriver {
public:
    QQuickWindow& window() const { return *m_window; }

    // Every item of the window, in tree order, that `matches`.
    QList<QQuickItem*> items(const std::function<bool(QQuickItem*)>& matches) const;
    // The one visible item named `objectName`, or null.
    QQuickItem* named(const QString& objectName) const;
    // The one visible control (it has a clicked signal) whose `property`
    // reads `value`, below `within` (the whole window by default); null when
    // there is none or more than one.
    QQuickItem* control(const QString& value, const char* property = "text",
                        QQuickItem* within = nullptr) const;

    // The item's rectangle in the window, after its page was scrolled to it.
    QRect placeOf(QQuickItem* item);
    void click(QQuickItem* item);
    void doubleClick(QQuickItem* item);
    void clickAt(QPoint point);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Rolls the mouse wheel at `point`, `notches` steps towards the user
    // (the page shows what lies further down; negative: further up), one
    // event a notch, and waits until the page it rolled has come to rest
    // (a wheel notch flicks the page, which glides for a moment).
    void wheel(QPoint point, int notches);
    // Opens `picker` with a click and clicks the option at `row` of its list;
    // false when the picker did not open (it is held) or lacks that row.
    bool pick(QQuickItem* picker, int row);
    // What the window shows now.
    QImage picture() const;

    // The clock the window's press rules read, and a user's pause.
    UiClock clock() {
        return [this] { return m_now; };
    }
    void advanceClock(std::chrono::milliseconds span) { m_now += span; }

protected:
    // Waits until `window` is on screen and active; false when it never is.
    bool attach(QQuickWindow* window);
    void settle() const;

private:
    QQuickWindow* m_window = nullptr;
    std::chrono::steady_clock::time_point m_now{};
};

// The first item below `root`, in tree order, that `matches`, shown or not; null when none does.
inline QQuickItem* firstItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& matches) {
    for (QQuickItem* child : root->childItems()) {
        if (matches(child))
            return child;
        if (QQuickItem* found = firstItem(child, matches))
            return found;
    }
    return nullptr;
}

// What the driver needs to find and reach items.
namespace driver_detail {

inline void collect(QQuickItem* root, const std::function<bool(QQuickItem*)>& matches,
                    QList<QQuickItem*>& found) {
    for (QQuickItem* child : root->childItems()) {
        if (matches(child))
            found << child;
        collect(child, matches, found);
    }
}

// Shown on screen: the item and every item above it are visible.
inline bool shown(QQuickItem* item) {
    for (QQuickItem* each = item; each; each = each->parentItem()) {
        if (!each->isVisible())
            return false;
    }
    return true;
}

inline bool isControl(QQuickItem* item) {
    return item->metaObject()->indexOfSignal("clicked()") >= 0;
}

inline QQuickItem* scrollingParent(QQuickItem* item) {
    for (QQuickItem* each = item->parentItem(); each; each = each->parentItem()) {
        if (each->inherits("QQuickFlickable"))
            return each;
    }
    return nullptr;
}

inline QPoint centreOf(const QRect& rect) {
    return rect.center();
}

} // namespace driver_detail

inline bool WindowDriver::attach(QQuickWindow* window) {
    m_window = window;
    if (!m_window || !QTest::qWaitForWindowExposed(m_window))
        return false;
    m_window->requestActivate();
    settle();
    return true;
}

inline void WindowDriver::settle() const {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window lays itself out and draws when the window system's frame timer comes, which
    // a loaded machine may not have reached yet; a grab does both now, so what the last action
    // brought up is in its place, as it is on screen by a user's next click.
    if (m_window) {
        m_window->grabWindow();
        QCoreApplication::processEvents();
    }
}

inline QList<QQuickItem*>
WindowDriver::items(const std::function<bool(QQuickItem*)>& matches) const {
    QList<QQuickItem*> found;
    driver_detail::collect(m_window->contentItem(), matches, found);
    return found;
}

inline QQuickItem* WindowDriver::named(const QString& objectName) const {
    const QList<QQuickItem*> found = items([&](QQuickItem* item) {
        return item->objectName() == objectName && driver_detail::shown(item);
    });
    return found.size() == 1 ? found.constFirst() : nullptr;
}

inline QQuickItem* WindowDriver::control(const QString& value, const char* property,
                                         QQuickItem* within) const {
    QList<QQuickItem*> found;
    driver_detail::collect(
        within ? within : m_window->contentItem(),
        [&](QQuickItem* item) {
            return driver_detail::isControl(item) && driver_detail::shown(item) &&
                   item->property(property) == value;
        },
        found);
    return found.size() == 1 ? found.constFirst() : nullptr;
}

inline QRect WindowDriver::placeOf(QQuickItem* item) {
    // A page that scrolls brings the item into view first, as the user would.
    if (QQuickItem* scroller = driver_detail::scrollingParent(item)) {
        const QRectF inView = item->mapRectToItem(scroller, item->boundingRect());
        const qreal contentY = scroller->property("contentY").toReal();
        if (inView.top() < 0 || inView.bottom() > scroller->height()) {
            // Within the bounds: beyond them the page would move back on
            // its own, over time.
            const qreal last = std::max<qreal>(0, scroller->property("contentHeight").toReal() -
                                                      scroller->height());
            scroller->setProperty("contentY",
                                  std::clamp<qreal>(contentY + inView.top() - 30, 0, last));
            settle();
        }
    }
    return item->mapRectToScene(item->boundingRect()).toAlignedRect();
}

inline void WindowDriver::click(QQuickItem* item) {
    clickAt(driver_detail::centreOf(placeOf(item)));
}

inline void WindowDriver::doubleClick(QQuickItem* item) {
    const QPoint at = driver_detail::centreOf(placeOf(item));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    // Between a user's two clicks the window lays itself out and draws
    // (what the first click brought up is in its place by then); the second
    // press still comes within the double-click interval.
    settle();
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    settle();
}

inline void WindowDriver::clickAt(QPoint point) {
    QTest::mouseClick(m_window, Qt::LeftButton, {}, point);
    settle();
}

inline void WindowDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window, key, modifiers);
    settle();
}

inline void WindowDriver::wheel(QPoint point, int notches) {
    const QPoint step(0, notches < 0 ? QWheelEvent::DefaultDeltasPerStep
                                     : -QWheelEvent::DefaultDeltasPerStep);
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        QWheelEvent event(point, m_window->mapToGlobal(point), QPoint(), step, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A page reads the wheel's speed from the time between notches, and
        // ignores a notch that comes no later than the one before.
        QTest::lastMouseTimestamp += 100;
        event.setTimestamp(QTest::lastMouseTimestamp);
        QCoreApplication::sendEvent(m_window, &event);
        settle();
    }
    const auto resting = [this] {
        return items([](QQuickItem* item) {
                   return item->inherits("QQuickFlickable") && item->property("moving").toBool();
               })
            .isEmpty();
    };
    // The bound only keeps a broken page from hanging the test; a glide
    // lasts well under a second.
    static_cast<void>(QTest::qWaitFor(resting, 30000));
    settle();
}

inline QImage WindowDriver::picture() const {
    return m_window->grabWindow();
}

inline bool WindowDriver::pick(QQuickItem* picker, int row) {
    if (!picker)
        return false;
    click(picker);
    if (!picker->property("opened").toBool())
        return false;
    const QVariantList options = picker->property("model").toList();
    if (row < 0 || row >= options.size())
        return false;
    const QVariant text = options[row].toMap().value(QStringLiteral("text"));
    QList<QQuickItem*> rows = items([&](QQuickItem* each) {
        return driver_detail::isControl(each) && driver_detail::shown(each) &&
               each->property("text") == text && each->parentItem() &&
               each->parentItem()->inherits("QQuickColumn");
    });
    // Rows of the same text are told apart by their place in the list.
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    const qsizetype sameBefore =
        std::count_if(options.cbegin(), options.cbegin() + row, [&](const QVariant& option) {
            return option.toMap().value(QStringLiteral("text")) == text;
        });
    if (rows.size() <= sameBefore)
        return false;
    click(rows[sameBefore]);
    return true;
}

} // namespace hn::test
