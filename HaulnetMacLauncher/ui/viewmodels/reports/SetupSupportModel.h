#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

namespace hn {

class ShellModel;

// The tools card of the settings page: reopen the setup wizard, open the
// diagnostics sheet. It opens nothing itself; its owner's callbacks do.
// The setup button waits while a game runs or an update is busy.
class SetupSupportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString setupText READ setupText NOTIFY textsChanged)
    Q_PROPERTY(bool setupEnabled READ setupEnabled NOTIFY changed)
    Q_PROPERTY(QString diagnosticsText READ diagnosticsText NOTIFY textsChanged)
    // An update or a rollback backup runs; the application sets it.
    Q_PROPERTY(bool updatesBusy READ updatesBusy WRITE setUpdatesBusy NOTIFY changed)

public:
    struct Callbacks {
        std::function<void()> setup;
        std::function<void()> diagnostics;
    };

    SetupSupportModel(ShellModel& shell, Callbacks callbacks, QObject* parent = nullptr);

    QString title() const;
    QString setupText() const;
    bool setupEnabled() const;
    QString diagnosticsText() const;
    bool updatesBusy() const { return m_updatesBusy; }
    void setUpdatesBusy(bool busy);

    Q_INVOKABLE void openSetup();
    Q_INVOKABLE void openDiagnostics();

    void retranslate() { emit textsChanged(); }

signals:
    void changed();
    void textsChanged();

private:
    ShellModel& m_shell;
    Callbacks m_callbacks;
    bool m_updatesBusy = false;
};

} // namespace hn
