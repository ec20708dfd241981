#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class AppUpdates;
class ShellModel;

// The maintenance card of the update page: the update controls with their
// enable rules and the confirmation before the beta channel. A press of a
// control that is disabled (a repeated press that arrives after its work
// began) does nothing.
class MaintenanceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(bool automatic READ automatic NOTIFY changed)
    Q_PROPERTY(bool automaticEnabled READ automaticEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList channels READ channels NOTIFY changed)
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY changed)
    Q_PROPERTY(bool channelEnabled READ channelEnabled NOTIFY changed)
    Q_PROPERTY(QString channelHelp READ channelHelp NOTIFY changed)
    Q_PROPERTY(bool checkEnabled READ checkEnabled NOTIFY changed)
    Q_PROPERTY(bool backupEnabled READ backupEnabled NOTIFY changed)
    Q_PROPERTY(QString backupsLocation READ backupsLocation NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool confirmBeta READ confirmBeta NOTIFY changed)

public:
    MaintenanceModel(AppUpdates& updates, ShellModel& model, QObject* parent = nullptr);

    QString explanation() const;
    bool automatic() const;
    // Not without a configuration, and not while busy.
    bool automaticEnabled() const;
    // Stable, then beta, titled in the interface language.
    QVariantList channels() const;
    // The channel of the driver: a beta choice waiting for its confirmation
    // does not move it.
    int channelIndex() const;
    bool channelEnabled() const;
    QString channelHelp() const;
    bool checkEnabled() const;
    bool backupEnabled() const;
    QString backupsLocation() const;
    // The last channel change's or backup's outcome; empty before the first.
    QString message() const;
    bool busy() const;
    bool confirmBeta() const { return m_confirmBeta; }

    Q_INVOKABLE void setAutomatic(bool automatic);
    // Stable switches at once; beta asks first.
    Q_INVOKABLE void chooseChannel(int index);
    // The confirmation's two answers; either closes it.
    Q_INVOKABLE void enableBetaChannel();
    Q_INVOKABLE void dismissBetaConfirmation();
    Q_INVOKABLE void check();
    Q_INVOKABLE void saveBackup();
    Q_INVOKABLE void openBackups();

    // The language changed.
    void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void setConfirmBeta(bool shown);

    AppUpdates& m_updates;
    ShellModel& m_model;
    bool m_confirmBeta = false;
};

} // namespace hn
