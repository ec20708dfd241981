#pragma once

#include "platform/core/Updater.h"
#include "platform/gui/UpdaterWindow.h"
#include "platform/update/StandardUpdaterSetup.h"

#include <memory>

namespace hn {

// The program's updater as the launcher shows it: the standard controller with its window in
// the launcher's look and languages. Made not yet started; `delegate` must outlive it. The
// program hands it to AppUpdates (main.cpp); `setup` keeps its real values there.
namespace LauncherUpdater {

std::unique_ptr<UpdaterController> makeController(UpdaterDelegate& delegate,
                                                  StandardUpdaterSetup setup = {});

UpdaterWindow::Look look();
UpdaterWindow::Text text();

} // namespace LauncherUpdater
} // namespace hn
