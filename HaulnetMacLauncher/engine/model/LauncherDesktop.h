#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace hn {

// The desktop services the launcher model asks for: a folder panel, opening a
// folder in the file manager, and showing the hidden application again. The
// application shell fills them from its Panels, Workspace and AppShell; the
// engine itself never touches the desktop. A service left empty is reported
// on the error stream when it is needed, so a missing wiring is never silent.
struct LauncherDesktop {
    // A modal folder panel, single selection; nothing when the user cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& message)>
        chooseFolder;
    std::function<void(const QString& path)> openFolder;
    std::function<void()> unhideApplication;
};

} // namespace hn
