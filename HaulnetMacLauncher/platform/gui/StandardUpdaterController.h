#pragma once

#include "platform/core/Updater.h"
#include "platform/gui/UpdaterWindow.h"
#include "platform/update/StandardUpdaterSetup.h"

#include <memory>

namespace hn {

// The program's updater: reads "SUFeedURL" and "SUPublicEDKey" from the running bundle's
// Info.plist, fetches the signed feed over HTTPS, shows its own small window (in `look`, with
// the launcher's `text` lookup) and installs by swapping the bundle. Made not yet started;
// `delegate` must outlive the controller. `setup` holds the real values unless a test says.
std::unique_ptr<UpdaterController> makeStandardUpdaterController(UpdaterDelegate& delegate,
                                                                 UpdaterWindow::Text text,
                                                                 UpdaterWindow::Look look,
                                                                 StandardUpdaterSetup setup = {});

} // namespace hn
