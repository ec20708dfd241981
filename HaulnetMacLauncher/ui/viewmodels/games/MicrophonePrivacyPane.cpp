/*
 * Opens the system's microphone privacy settings through the workspace and reports failure as a
 * message to show.
 */
#include "ui/viewmodels/games/MicrophonePrivacyPane.h"

#include "platform/gui/Workspace.h"

namespace hn {

QUrl MicrophonePrivacyPane::macUrl() {
    return QUrl(QStringLiteral(
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"));
}

std::optional<QUrl> MicrophonePrivacyPane::systemUrl() {
#ifdef Q_OS_MACOS
    return macUrl();
#else
    return std::nullopt;
#endif
}

MicrophonePrivacyPane::MicrophonePrivacyPane(Workspace& workspace, std::optional<QUrl> url)
    : m_workspace(workspace), m_url(std::move(url)) {}

// The result reads the other way round from a success flag: an empty optional means the pane was
// opened, while a message means there was no address or the workspace refused it.
std::optional<LocalizedMessage> MicrophonePrivacyPane::open() {
    if (!m_url)
        return LocalizedMessage(QStringLiteral("privacy.microphone.none"));
    if (!m_workspace.openUrl(*m_url))
        return LocalizedMessage(QStringLiteral("privacy.microphone.failed"));
    return std::nullopt;
}

} // namespace hn
