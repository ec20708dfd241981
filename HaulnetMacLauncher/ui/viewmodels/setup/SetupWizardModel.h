#pragma once

#include "platform/core/MicrophoneAccess.h"
#include "ui/viewmodels/PressGuard.h"
#include "ui/viewmodels/games/MicrophoneOnboardingModel.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

namespace hn {

class ContentViewModel;
class GamesModel;
class SettingsModel;
class ShellModel;
class UserDefaults;

// The first-run setup: four steps (welcome and language, requirements,
// microphone, final check) over the window's sheet. It changes settings only
// through the model's faces; the one value it stores itself is the
// completion marker, and only when the final check passes. Each time the
// window shows the sheet it starts again at the welcome step with the
// microphone status read fresh.
class SetupWizardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
    Q_PROPERTY(qreal progress READ progress NOTIFY changed)
    Q_PROPERTY(int height READ height NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)

    // Step 0.
    Q_PROPERTY(QString welcomeTitle READ welcomeTitle NOTIFY changed)
    Q_PROPERTY(QString aboutText READ aboutText NOTIFY changed)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY changed)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
    // Shown as it stands, in every language.
    Q_PROPERTY(QString rendererCaption READ rendererCaption CONSTANT)

    // Step 1.
    Q_PROPERTY(QString detectTitle READ detectTitle NOTIFY changed)
    Q_PROPERTY(QString requirementsText READ requirementsText NOTIFY changed)
    Q_PROPERTY(QString bottleLabel READ bottleLabel NOTIFY changed)
    Q_PROPERTY(QVariantList bottleOptions READ bottleOptions NOTIFY changed)
    Q_PROPERTY(int bottleIndex READ bottleIndex NOTIFY changed)
    Q_PROPERTY(QString bottleRefusal READ bottleRefusal NOTIFY changed)
    Q_PROPERTY(QString gameLabel READ gameLabel NOTIFY changed)
    Q_PROPERTY(QVariantList gameOptions READ gameOptions CONSTANT)
    Q_PROPERTY(int gameIndex READ gameIndex NOTIFY changed)
    Q_PROPERTY(QString chooseBottleText READ chooseBottleText NOTIFY changed)
    Q_PROPERTY(QString chooseGameText READ chooseGameText NOTIFY changed)
    Q_PROPERTY(QString recheckText READ recheckText NOTIFY changed)
    // The pickers, the folder choices and the recheck take input.
    Q_PROPERTY(bool locationEnabled READ locationEnabled NOTIFY changed)
    // One {title, detail, ok, symbol, color} map per readiness row, in order.
    Q_PROPERTY(QVariantList checks READ checks NOTIFY changed)
    Q_PROPERTY(QString steamText READ steamText NOTIFY changed)
    Q_PROPERTY(bool steamEnabled READ steamEnabled NOTIFY changed)

    // Step 2.
    Q_PROPERTY(hn::MicrophoneOnboardingModel* onboarding READ onboarding CONSTANT)

    // Step 3.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString finalSymbol READ finalSymbol NOTIFY changed)
    Q_PROPERTY(QColor finalColor READ finalColor NOTIFY changed)
    Q_PROPERTY(QString finalTitle READ finalTitle NOTIFY changed)
    Q_PROPERTY(QString finalDetail READ finalDetail NOTIFY changed)
    // Shown as it stands: the game's full name and the renderer.
    Q_PROPERTY(QString gameCaption READ gameCaption NOTIFY changed)

    // The navigation row.
    Q_PROPERTY(bool showsNavigation READ showsNavigation NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    Q_PROPERTY(bool showsNext READ showsNext NOTIFY changed)
    Q_PROPERTY(bool showsFinish READ showsFinish NOTIFY changed)
    Q_PROPERTY(QString laterText READ laterText NOTIFY changed)
    Q_PROPERTY(QString backText READ backText NOTIFY changed)
    Q_PROPERTY(QString nextText READ nextText NOTIFY changed)
    // Finish when ready, else recheck.
    Q_PROPERTY(QString finishText READ finishText NOTIFY changed)

public:
    static constexpr int stepCount = 4;
    static constexpr int microphoneStep = 2;
    static constexpr int finalStep = 3;
    static constexpr int standardHeight = 590;
    // The onboarding needs more room than the other steps.
    static constexpr int microphoneHeight = 730;

    // Calls `changed` on every change of the application's active state
    // (the user may come back from the system's privacy settings) for as
    // long as `context` lives.
    using ActiveStateWatch = std::function<void(QObject* context, std::function<void()> changed)>;
    // QGuiApplication's application state.
    static ActiveStateWatch applicationState();

    struct Services {
        ContentViewModel& window;
        SettingsModel& settings;
        GamesModel& details;
        MicrophoneAccess& microphone;
        // The onboarding's privacy settings.
        MicrophonePrivacyPane privacyPane;
        UserDefaults& defaults;
        ActiveStateWatch activeState = applicationState();
    };

    explicit SetupWizardModel(Services services, QObject* parent = nullptr);

    int step() const { return m_step; }
    QString counterText() const;
    qreal progress() const { return qreal(m_step + 1) / stepCount; }
    int height() const { return m_step == microphoneStep ? microphoneHeight : standardHeight; }
    QString title() const;

    QString welcomeTitle() const;
    QString aboutText() const;
    QString languageLabel() const;
    static QVariantList languageOptions();
    int languageIndex() const;
    static QString rendererCaption();

    QString detectTitle() const;
    QString requirementsText() const;
    QString bottleLabel() const;
    // Only "no bottle", with the empty path, while none was found.
    QVariantList bottleOptions() const;
    // -1 when the selected path is none of the options.
    int bottleIndex() const;
    // Why the folder just chosen as a bottle was refused; "" when none was.
    QString bottleRefusal() const;
    QString gameLabel() const;
    static QVariantList gameOptions();
    int gameIndex() const;
    QString chooseBottleText() const;
    QString chooseGameText() const;
    QString recheckText() const;
    // Not while a launch runs: it keeps the game, bottle and game folder it was started with,
    // and the window names them until it ends.
    bool locationEnabled() const;
    QVariantList checks() const;
    QString steamText() const;
    // A file is at the model's Steam place, looked at each time this is
    // asked; and no opening of Steam is under way.
    bool steamEnabled() const;

    MicrophoneOnboardingModel* onboarding() { return &m_onboarding; }

    // All readiness checks pass and microphone access is granted, as last
    // read.
    bool ready() const;
    QString finalSymbol() const;
    QColor finalColor() const;
    QString finalTitle() const;
    QString finalDetail() const;
    QString gameCaption() const;

    bool showsNavigation() const { return m_step != microphoneStep; }
    bool showsBack() const { return showsNavigation() && m_step >= 1; }
    bool showsNext() const { return m_step < microphoneStep; }
    bool showsFinish() const { return m_step >= finalStep; }
    QString laterText() const;
    QString backText() const;
    QString nextText() const;
    QString finishText() const;

    // The later button: closes without storing anything, so the window
    // offers the setup again at the next start.
    Q_INVOKABLE void postponeSetup();
    Q_INVOKABLE void previousSetupStep();
    Q_INVOKABLE void nextSetupStep();
    // Ready: the completion marker is stored and the wizard closes. Not
    // ready (also when only the microphone is missing): back to the
    // requirements with the status refreshed.
    Q_INVOKABLE void finishSetup();
    // Both answers of the onboarding: the status is read, the final check
    // follows.
    Q_INVOKABLE void microphoneStepDone();
    Q_INVOKABLE void refreshMicrophoneStatus();
    // The bottles are looked for again, then the readiness.
    Q_INVOKABLE void recheckEnvironment();
    Q_INVOKABLE void chooseBottle();
    Q_INVOKABLE void chooseGameDirectory();
    Q_INVOKABLE void openSteam();
    Q_INVOKABLE void selectLanguage(int index);
    Q_INVOKABLE void selectBottle(int index);
    Q_INVOKABLE void selectGame(int index);
    // Hides the window's sheet, which ends the model's setup phase.
    Q_INVOKABLE void close();

signals:
    void changed();

private:
    ShellModel& shell() const;
    // The window's showSetup changed: a new presentation starts afresh.
    void followPresentation();
    void setStep(int step);
    // A press of a step-changing button; false while the step that just
    // came up still holds presses.
    bool takesStepPress() const;

    ContentViewModel& m_window;
    SettingsModel& m_settings;
    GamesModel& m_details;
    MicrophoneAccess& m_microphoneAccess;
    UserDefaults& m_defaults;
    MicrophoneOnboardingModel m_onboarding;
    int m_step = 0;
    MicrophoneAuthorization m_microphone;
    bool m_presented = false;
    // The new step's buttons come up where the pointer just clicked; the
    // second click of a double click belongs to the press before.
    PressGuard m_stepGuard;
};

} // namespace hn
