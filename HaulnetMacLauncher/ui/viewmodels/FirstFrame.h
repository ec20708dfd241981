#pragma once

#include <QQuickItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

// Tells when the window it is in has put its first frame on screen with this
// item in the scene: `shown` turns true then and stays so. Work the first
// frame need not wait for (a picture decoded in the background) starts after
// it, so the start does not share its cores with that work.
class FirstFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    explicit FirstFrame(QQuickItem* parent = nullptr);

    bool shown() const { return m_shown; }

signals:
    void shownChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void watch(QQuickWindow* window);
    void markShown();

    bool m_shown = false;
    QMetaObject::Connection m_watch;
};

} // namespace hn
