#pragma once

#include <QString>
#include <array>

namespace hn {

// The pages of the main window, in sidebar order; the position is also the
// digit of the page's shortcut (Ctrl+1 ... Ctrl+5 here, Command on macOS).
enum class LauncherPage { games, settings, console, servers, updates };

struct LauncherPageInfo {
    LauncherPage page;
    const char* id;       // raw value and identity
    const char* icon;     // symbol name in IconSet
    const char* titleKey; // localization key of the sidebar title
};

namespace LauncherPages {

const std::array<LauncherPageInfo, 5>& all();
const LauncherPageInfo& info(LauncherPage page);
// The sidebar title in the saved language.
QString title(LauncherPage page);
// "Ctrl+<digit>": QKeySequence maps Ctrl to Command on macOS.
QString shortcut(LauncherPage page);
// The page at `index` in sidebar order; games for an index outside.
LauncherPage fromIndex(int index);
int index(LauncherPage page);

} // namespace LauncherPages
} // namespace hn
