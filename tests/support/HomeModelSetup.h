#pragma once

#include "engine/model/LauncherModel.h"
#include "kit/TemporaryHome.h"

namespace hn::test {

// A launcher model's setup on a temporary home: its folders, a CrossOver wine in its
// programs folder, a bundle that is not there, an empty environment and `defaults` as the
// model's store.
inline LauncherModelSetup homeModelSetup(const testkit::TemporaryHome& home,
                                         UserDefaults& defaults) {
    const auto q = [](const std::filesystem::path& path) {
        return QString::fromStdString(path.string());
    };
    LauncherModelSetup setup;
    setup.paths.home = q(home.home());
    setup.paths.applicationSupport = q(home.dataHome());
    setup.paths.documents = q(home.documents());
    setup.paths.temporary = q(home.temp());
    setup.paths.crossOverWine = q(home.binFolder() / "wine");
    setup.paths.bottlesFolder = q(home.home() / ".cxoffice");
    setup.defaults = &defaults;
    setup.bundle = Bundle(q(home.root() / "none.app"));
    setup.environment = QProcessEnvironment();
    return setup;
}

} // namespace hn::test
