#pragma once

#include "ui/viewmodels/settings/GameProfileView.h"
#include "ui/viewmodels/settings/SettingsPageModel.h"
#include "ui/viewmodels/settings/SettingsTransferView.h"
#include "ui/viewmodels/setup/SetupWizardModel.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class ContentViewModel;
class GamesModel;
class MicrophoneAccess;
class Panels;
class SettingsModel;
class UserDefaults;
class Workspace;

// The view models of the settings page and its cards and of the setup
// wizard, made once per window over the settings face of the model. QML sees
// it as the required property `settings`.
class SettingsViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(hn::SettingsPageModel* page READ page CONSTANT)
    Q_PROPERTY(hn::GameProfileView* profile READ profile CONSTANT)
    Q_PROPERTY(hn::SettingsTransferView* transfer READ transfer CONSTANT)
    Q_PROPERTY(hn::SetupWizardModel* setup READ setup CONSTANT)

public:
    struct Services {
        ContentViewModel& window;
        SettingsModel& settings;
        GamesModel& details;
        Panels& panels;
        // The setup's microphone step and its completion marker.
        MicrophoneAccess& microphone;
        Workspace& workspace;
        UserDefaults& defaults;
        // The setup hears here when the user comes back to the launcher.
        SetupWizardModel::ActiveStateWatch activeState = SetupWizardModel::applicationState();
    };

    explicit SettingsViews(Services services, QObject* parent = nullptr);

    SettingsPageModel* page() { return &m_page; }
    GameProfileView* profile() { return &m_profile; }
    SettingsTransferView* transfer() { return &m_transfer; }
    SetupWizardModel* setup() { return &m_setup; }

private:
    SettingsPageModel m_page;
    GameProfileView m_profile;
    SettingsTransferView m_transfer;
    SetupWizardModel m_setup;
};

} // namespace hn
