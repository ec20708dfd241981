#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class ContentViewModel;
class GamesModel;
class ShellModel;

// The sheet shown while a launch waits for the user's word on a game version
// that does not match or could not be checked. Each of its buttons ends the
// wait, which closes the sheet.
class CompatibilityPromptModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    // CompatibilityBadge::toMap of the parked result; empty without one.
    Q_PROPERTY(QVariantMap badge READ badge NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)

public:
    CompatibilityPromptModel(ContentViewModel& window, GamesModel& details,
                             QObject* parent = nullptr);

    bool hasResult() const;
    QVariantMap badge() const;
    QString help() const;

    Q_INVOKABLE void cancel();
    // Steam comes up for an update; the parked launch is given up first, so
    // it does not start behind the user's back once Steam runs.
    Q_INVOKABLE void openSteam();
    Q_INVOKABLE void launchAnyway();

signals:
    void changed();

private:
    ContentViewModel& m_window;
    ShellModel& m_shell;
    GamesModel& m_details;
};

} // namespace hn
