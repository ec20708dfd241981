#pragma once

#include "engine/l10n/LocalizedMessage.h"

#include <QUrl>
#include <optional>

namespace hn {

class Workspace;

// The system's privacy settings for the microphone, opened through the
// Workspace layer. macOS has a pane for it; this OS has none, and the user is
// told so instead of being sent to a handler that does not exist.
class MicrophonePrivacyPane {
public:
    // The pane's address on macOS.
    static QUrl macUrl();
    // The pane of the system we run on, or nothing where there is none.
    static std::optional<QUrl> systemUrl();

    explicit MicrophonePrivacyPane(Workspace& workspace, std::optional<QUrl> url = systemUrl());

    // Opens the pane; the note to show when nothing was opened.
    std::optional<LocalizedMessage> open();

private:
    Workspace& m_workspace;
    std::optional<QUrl> m_url;
};

} // namespace hn
