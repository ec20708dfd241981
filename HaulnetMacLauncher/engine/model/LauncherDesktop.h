#pragma once

#include "platform/core/FolderPanelStart.h"

#include <QString>
#include <functional>
#include <optional>

namespace hn {

// The desktop services the launcher model asks for: a folder panel, opening a
// folder in the file manager, hiding the application for a loaded game and
// showing it again, and the pasteboard. The application shell fills them from
// its Panels, Workspace and AppShell; the engine itself never touches the
// desktop. A service left empty is reported on the error stream when it is
// needed, so a missing wiring is never silent.
struct LauncherDesktop {
    // A modal folder panel, single selection; nothing when the user cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& message,
                                         const FolderPanelStart& start)>
        chooseFolder;
    std::function<void(const QString& path)> openFolder;
    std::function<void()> hideApplication;
    std::function<void()> unhideApplication;
    // Replaces the pasteboard's content with plain text.
    std::function<void(const QString& text)> copyText;
};

} // namespace hn
