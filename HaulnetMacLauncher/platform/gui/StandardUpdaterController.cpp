/*
 * Builds the updater controller around a window made from the given text lookup and look. The
 * controller takes ownership of that window, while the delegate is passed on by reference and
 * stays the caller's.
 */
#include "platform/gui/StandardUpdaterController.h"

#include "platform/update/StandardUpdaterController.h"

namespace hn {

std::unique_ptr<UpdaterController> makeStandardUpdaterController(UpdaterDelegate& delegate,
                                                                 UpdaterWindow::Text text,
                                                                 UpdaterWindow::Look look,
                                                                 StandardUpdaterSetup setup) {
    return std::make_unique<StandardUpdaterController>(
        delegate, std::make_unique<UpdaterWindow>(std::move(text), std::move(look)),
        std::move(setup));
}

} // namespace hn
