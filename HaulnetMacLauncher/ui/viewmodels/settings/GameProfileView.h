#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class SettingsModel;
class ShellModel;

// The settings page's card for the current game's launch options and the
// two window options. Every change lands in the current game's stored
// profile: the launch options through the model's own setters, the window
// options through a save after each change of either.
class GameProfileView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString gameName READ gameName NOTIFY changed)
    Q_PROPERTY(QStringList sizes READ sizes CONSTANT)
    // The sizes as picker rows, each shown as it stands and carrying itself.
    Q_PROPERTY(QVariantList sizeOptions READ sizeOptions CONSTANT)
    Q_PROPERTY(int sizeIndex READ sizeIndex NOTIFY changed)
    Q_PROPERTY(bool skipIntro READ skipIntro WRITE setSkipIntro NOTIFY changed)
    Q_PROPERTY(QString desktopSize READ desktopSize WRITE setDesktopSize NOTIFY changed)
    Q_PROPERTY(bool hideOnLaunch READ hideOnLaunch WRITE setHideOnLaunch NOTIFY changed)
    Q_PROPERTY(bool restoreOnExit READ restoreOnExit WRITE setRestoreOnExit NOTIFY changed)
    // Shown as it stands, in every language.
    Q_PROPERTY(QString backendCaption READ backendCaption CONSTANT)

public:
    GameProfileView(ShellModel& shell, SettingsModel& settings, QObject* parent = nullptr);

    // Off while a launch, an update session or a version decision is under
    // way; the setup does not lock this card, since its steps use it.
    bool enabled() const;
    QString gameName() const;
    QStringList sizes() const;
    QVariantList sizeOptions() const;
    int sizeIndex() const;
    // The size at `index` of sizes(); an index outside it is ignored.
    Q_INVOKABLE void chooseSize(int index);
    bool skipIntro() const;
    QString desktopSize() const;
    bool hideOnLaunch() const;
    bool restoreOnExit() const;
    static QString backendCaption();

    // Each setter checks the enable rule again and does nothing while it holds.
    void setSkipIntro(bool skip);
    // A size outside the picker's list is ignored.
    void setDesktopSize(const QString& size);
    void setHideOnLaunch(bool hide);
    void setRestoreOnExit(bool restore);

signals:
    void changed();

private:
    ShellModel& m_shell;
    SettingsModel& m_settings;
};

} // namespace hn
