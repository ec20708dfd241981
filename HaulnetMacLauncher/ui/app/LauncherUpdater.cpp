/*
 * Builds the standard updater controller with the launcher's texts, colours and font.
 */
#include "ui/app/LauncherUpdater.h"

#include "engine/l10n/L10n.h"
#include "platform/gui/StandardUpdaterController.h"
#include "ui/viewmodels/LauncherStyle.h"

namespace hn {

std::unique_ptr<UpdaterController> LauncherUpdater::makeController(UpdaterDelegate& delegate,
                                                                   StandardUpdaterSetup setup) {
    return makeStandardUpdaterController(delegate, text(), look(), std::move(setup));
}

UpdaterWindow::Look LauncherUpdater::look() {
    // Filled by position, so the order must follow the fields of UpdaterWindow::Look.
    return {LauncherStyle::background(), LauncherStyle::surface(), LauncherStyle::amber(),
            LauncherStyle::muted(),      LauncherStyle::line(),    LauncherStyle::text(),
            LauncherStyle::fontFamily()};
}

UpdaterWindow::Text LauncherUpdater::text() {
    // Looks up the key at each call, not when the controller is made; it captures nothing, so it
    // has no lifetime to mind.
    return [](const QString& key, const QVariantList& arguments) {
        return L10n::text(key, arguments);
    };
}

} // namespace hn
