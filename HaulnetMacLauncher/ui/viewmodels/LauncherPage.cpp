/*
 * Keeps the pages in one table and derives title, shortcut and index lookup from it. The enum
 * value doubles as the table position, so both must stay in the same order.
 */
#include "ui/viewmodels/LauncherPage.h"

#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"

namespace hn::LauncherPages {

const std::array<LauncherPageInfo, 5>& all() {
    static const std::array<LauncherPageInfo, 5> pages = {{
        {LauncherPage::games, "games", "square.grid.2x2", HN_TR_KEY("Játékok")},
        {LauncherPage::settings, "settings", "slider.horizontal.3", HN_TR_KEY("Beállítások")},
        {LauncherPage::console, "console", "text.alignleft", HN_TR_KEY("Napló")},
        {LauncherPage::servers, "servers", "network", HN_TR_KEY("servers.title")},
        {LauncherPage::updates, "updates", "arrow.down.circle", HN_TR_KEY("center.title")},
    }};
    return pages;
}

int index(LauncherPage page) {
    return static_cast<int>(page);
}

const LauncherPageInfo& info(LauncherPage page) {
    // No range check here: the page must be one of the enum's named values.
    return all()[static_cast<size_t>(index(page))];
}

QString title(LauncherPage page) {
    return L(QString::fromUtf8(info(page).titleKey));
}

QString shortcut(LauncherPage page) {
    // Positions count from 0 and digits from 1: console, at 2, gets "Ctrl+3".
    return QStringLiteral("Ctrl+%1").arg(index(page) + 1);
}

LauncherPage fromIndex(int index) {
    // With five pages, -1 and 5 both fall back to games.
    if (index < 0 || index >= static_cast<int>(all().size()))
        return LauncherPage::games;
    return all()[static_cast<size_t>(index)].page;
}

} // namespace hn::LauncherPages
