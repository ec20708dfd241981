#pragma once

#include "platform/gui/Workspace.h"

#include <functional>

namespace hn {

// Workspace over Qt: QClipboard, QDesktopServices, and the freedesktop file
// manager interface (org.freedesktop.FileManager1.ShowItems) on the session
// bus for revealing a file.
class DesktopWorkspace final : public Workspace {
public:
    // Asks the file manager to show `fileUrl` selected; true when it answered.
    using RevealCall = std::function<bool(const QUrl& fileUrl)>;

    DesktopWorkspace();
    // `reveal` replaces the D-Bus call (tests, desktops without a bus).
    explicit DesktopWorkspace(RevealCall reveal, std::function<bool(const QUrl&)> open);

    void setClipboardText(const QString& text) override;
    bool openUrl(const QUrl& url) override;
    bool openFolder(const QString& path) override;
    bool revealFile(const QString& path) override;

    // The call on the session bus; false when no file manager answers.
    static bool showItemsOverDBus(const QUrl& fileUrl);

private:
    RevealCall m_reveal;
    std::function<bool(const QUrl&)> m_open;
};

} // namespace hn
