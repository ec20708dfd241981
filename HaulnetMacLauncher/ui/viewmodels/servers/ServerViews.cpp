/*
 * Builds both view models on the same list and shell, and has both renew their texts when the
 * window's texts change.
 */
#include "ui/viewmodels/servers/ServerViews.h"

#include "engine/l10n/AppLanguage.h"
#include "ui/viewmodels/ContentViewModel.h"

namespace hn {

// The button's lambda captures the window itself, because the services parameter is gone once the
// constructor returns.
ServerViews::ServerViews(Services services, QObject* parent)
    : QObject(parent),
      m_page(services.list, services.window.model(), services.locale, services.timers),
      m_favorites(services.list, services.window.model(), services.locale, services.timers,
                  [&window = services.window] { window.setPage(LauncherPage::servers); }) {
    connect(&services.window, &ContentViewModel::textsChanged, this, [this] {
        m_page.retranslate();
        m_favorites.retranslate();
    });
}

QLocale ServerViews::interfaceLocale() {
    return QLocale(AppLanguages::rawValue(AppLanguages::saved()));
}

} // namespace hn
