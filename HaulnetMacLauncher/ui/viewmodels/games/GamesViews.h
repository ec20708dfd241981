#pragma once

#include "platform/core/Bundle.h"
#include "ui/viewmodels/MicrophoneStatus.h"
#include "ui/viewmodels/games/CompatibilityPromptModel.h"
#include "ui/viewmodels/games/GamesPageModel.h"
#include "ui/viewmodels/games/MicrophoneOnboardingModel.h"

#include <QObject>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

namespace hn {

class ContentViewModel;
class GamesModel;
class MicrophoneAccess;
class Workspace;

// The view models of the games page and of the two sheets that belong to a
// launch (the version prompt and the microphone onboarding), made once per
// window and wired to the window's flow: the onboarding's answers go to the
// window's microphone gate, and the sheet starts afresh each time it opens.
// QML sees it as the required property `games` of these views.
class GamesViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(hn::GamesPageModel* page READ page CONSTANT)
    Q_PROPERTY(hn::AssistanceCardModel* assistance READ assistance CONSTANT)
    Q_PROPERTY(hn::CompatibilityPromptModel* prompt READ prompt CONSTANT)
    Q_PROPERTY(hn::MicrophoneOnboardingModel* onboarding READ onboarding CONSTANT)

public:
    struct Services {
        ContentViewModel& window;
        GamesModel& details;
        MicrophoneAccess& microphone;
        Workspace& workspace;
        Bundle bundle; // where the game pictures are
        // The privacy settings of the microphone; by default the system's.
        std::optional<QUrl> privacyPane = MicrophonePrivacyPane::systemUrl();
    };

    explicit GamesViews(Services services, QObject* parent = nullptr);

    GamesPageModel* page() { return &m_page; }
    AssistanceCardModel* assistance() { return m_page.assistance(); }
    CompatibilityPromptModel* prompt() { return &m_prompt; }
    MicrophoneOnboardingModel* onboarding() { return &m_onboarding; }

    // The window's gate reads the same status as the onboarding.
    static MicrophoneStatusReader statusReader(MicrophoneAccess& access);
    static MicrophoneStatus status(MicrophoneAuthorization authorization);

private:
    ContentViewModel& m_window;
    GamesPageModel m_page;
    CompatibilityPromptModel m_prompt;
    MicrophoneOnboardingModel m_onboarding;
    bool m_onboardingShown = false;
};

} // namespace hn
