#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

// Keeps what the user is to see inside a scrolling view (a Flickable or a
// list): the control that takes the keyboard focus, however it got it (Tab,
// Shift+Tab, a click), and an item a page is opened to show. The view
// moves as little as needed and never past its ends; an item taller than
// the view that is partly in view already is left where it is (a long text
// the user reads). The focus given back to the control that had it last in
// the view, once a picker's list, a sheet or another window had it
// meanwhile, moves nothing: the view stays where the user rolled it (Tab
// and Shift+Tab back to it still show it).
class ScrollIntoView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
public:
    // The room kept between the item and the view's edge: the focus ring
    // lies outside its control, and a card's edge should show.
    static constexpr qreal margin = 20;

    // The view's vertical extent and where it stands (Flickable's terms).
    struct Extent {
        qreal contentY = 0;
        qreal height = 0;
        qreal minimumY = 0;
        qreal maximumY = 0;
    };
    // Where the view is to stand so that the item occupying [top, bottom)
    // of the view's own coordinates is in view.
    static qreal contentYShowing(const Extent& view, qreal top, qreal bottom);

    explicit ScrollIntoView(QObject* parent = nullptr);

    QQuickItem* flickable() const { return m_flickable; }
    void setFlickable(QQuickItem* flickable);

    // Brings `item` into view, once the layout of the view's content has
    // caught up (a page just made, a card just shown, a control given the
    // focus as its view is made).
    Q_INVOKABLE void show(QQuickItem* item);
    // Brings the shown item of the view's content named `name` into view;
    // nothing when there is none.
    Q_INVOKABLE void showNamed(const QString& name);

signals:
    void flickableChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    void followFocus();
    Extent extent() const;

    QPointer<QQuickItem> m_flickable;
    QMetaObject::Connection m_windowWatch;
    QMetaObject::Connection m_focusWatch;
    QMetaObject::Connection m_sizeWatch;
    // What is to be shown once the view has a size.
    QPointer<QQuickItem> m_waiting;
    // The item in the view that had the focus last, and whether the focus
    // has been elsewhere since.
    QPointer<QQuickItem> m_focused;
    bool m_focusAway = false;
    // The window whose keys are watched, and whether Tab or Shift+Tab is
    // being pressed there (the focus it moves is taken, never given back).
    QPointer<QQuickWindow> m_window;
    bool m_tabbing = false;
};

} // namespace hn
