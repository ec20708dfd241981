#pragma once

#include "platform/core/Updater.h"

#include <memory>

namespace hn {

// The program's updater: reads "SUFeedURL" and "SUPublicEDKey" from the running bundle's
// Info.plist, fetches the signed feed over HTTPS, shows its own small window and installs by
// swapping the bundle. Made not yet started; `delegate` must outlive the controller.
std::unique_ptr<UpdaterController> makeStandardUpdaterController(UpdaterDelegate& delegate);

} // namespace hn
