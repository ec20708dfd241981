/*
 * Builds the view models of the settings page, its cards and the setup wizard over one shared set
 * of services, and relays the window's language changes to two of the cards. The members are made
 * in the header's order; activeState is moved into the last one, so nothing may read it
 * afterwards.
 */
#include "ui/viewmodels/settings/SettingsViews.h"

#include "ui/viewmodels/ContentViewModel.h"

namespace hn {

SettingsViews::SettingsViews(Services services, QObject* parent)
    : QObject(parent), m_page({
                           .window = services.window,
                           .settings = services.settings,
                           .details = services.details,
                       }),
      m_profile(services.window.model(), services.settings),
      m_transfer(services.window.model(), services.settings, services.panels),
      m_setup({
          .window = services.window,
          .settings = services.settings,
          .details = services.details,
          .microphone = services.microphone,
          .privacyPane = MicrophonePrivacyPane(services.workspace),
          .defaults = services.defaults,
          .activeState = std::move(services.activeState),
      }) {
    // The result lines are stored as keys and follow a change of language.
    connect(&services.window, &ContentViewModel::textsChanged, &m_transfer,
            &SettingsTransferView::changed);
    // Makes QML read the card's properties again after a language change.
    connect(&services.window, &ContentViewModel::textsChanged, &m_profile,
            &GameProfileView::changed);
}

} // namespace hn
