#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace hn {

// The process's default notification centre: named in-process notifications
// with an optional object. Every window that listens gets each one; with no
// window open, nobody answers.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static NotificationCenter& defaultCenter();

    void post(const QString& name, const QVariant& object = {}) { emit posted(name, object); }

signals:
    void posted(const QString& name, const QVariant& object);
};

namespace Notifications {
// Posted by the quick menu with the chosen GameKind as its object.
inline const QString launcherQuickLaunch = QStringLiteral("launcherQuickLaunch");
// Posted by the settings command, without an object.
inline const QString showLauncherAdvanced = QStringLiteral("showLauncherAdvanced");
} // namespace Notifications

} // namespace hn
