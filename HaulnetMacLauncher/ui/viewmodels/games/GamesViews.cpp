/*
 * Builds the games page model, the version prompt and the microphone onboarding from one set of
 * services, and ties them to the window. Onboarding answers travel to the window as signals, while
 * the window's sheet and language signals travel back to the onboarding and the prompt. The page
 * listens to the window by itself, so it gets no connection here.
 */
#include "ui/viewmodels/games/GamesViews.h"

#include "platform/core/MicrophoneAccess.h"
#include "ui/viewmodels/ContentViewModel.h"

namespace hn {

GamesViews::GamesViews(Services services, QObject* parent)
    : QObject(parent), m_window(services.window),
      m_page({
          .window = services.window,
          .details = services.details,
          .microphone = statusReader(services.microphone),
          .privacyPane = MicrophonePrivacyPane(services.workspace, services.privacyPane),
          .bundle = services.bundle,
      }),
      m_prompt(services.window, services.details),
      m_onboarding(services.microphone,
                   MicrophonePrivacyPane(services.workspace, services.privacyPane)) {
    connect(&m_onboarding, &MicrophoneOnboardingModel::finished, &m_window,
            &ContentViewModel::microphoneFinished);
    connect(&m_onboarding, &MicrophoneOnboardingModel::later, &m_window,
            &ContentViewModel::microphoneLater);
    connect(&m_window, &ContentViewModel::sheetsChanged, this, [this] {
        const bool shown = m_window.showMicrophoneIntro();
        // sheetsChanged can arrive while the sheet simply stays open, so only the step from hidden
        // to shown resets it. The sequence shown, shown, hidden, shown gives two resets, not
        // three.
        if (shown && !m_onboardingShown)
            m_onboarding.reset();
        m_onboardingShown = shown;
    });
    connect(&m_window, &ContentViewModel::textsChanged, this, [this] {
        m_onboarding.retranslate();
        emit m_prompt.changed();
    });
}

MicrophoneStatus GamesViews::status(MicrophoneAuthorization authorization) {
    switch (authorization) {
    case MicrophoneAuthorization::restricted:
        return MicrophoneStatus::restricted;
    case MicrophoneAuthorization::denied:
        return MicrophoneStatus::denied;
    case MicrophoneAuthorization::authorized:
        return MicrophoneStatus::authorized;
    case MicrophoneAuthorization::notDetermined:
        break;
    }
    return MicrophoneStatus::notDetermined;
}

// The reader asks the access object at each call instead of keeping a status. It holds a
// reference, so the access object must outlive the reader.
MicrophoneStatusReader GamesViews::statusReader(MicrophoneAccess& access) {
    return [&access] { return status(access.status()); };
}

} // namespace hn
