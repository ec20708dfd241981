// The entry of every test program. Before any test runs, it points HOME and the
// XDG folders (the runtime folder too) into the build tree, so that no test can read or write the
// real user's settings (the standard user-defaults store lives there), and it makes Qt use its
// offscreen platform.
#include "kit/BuildPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

const char offscreenScreens[] =
    R"({"windowFrameMargins": true, "screens": [{"name": "OffscreenScreen", "x": 0, "y": 0,)"
    R"( "width": 1920, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path home = hn::testkit::BuildPaths::testHome();
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    // The user's runtime folder (local sockets) is private to the user.
    const std::filesystem::path runtime = home / ".runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Qt's offscreen screen is 800 x 800 by default, smaller than the launcher's window, which
    // fits itself into its screen; the tests' screen is a desktop's. Programs that run at once
    // share the file, so each writes its own and renames it over the name.
    const std::filesystem::path screens = home / "offscreen-screens.json";
    const std::filesystem::path written =
        home / ("offscreen-screens.json." + std::to_string(::getpid()));
    std::ofstream(written) << offscreenScreens;
    std::filesystem::rename(written, screens);
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.string()).c_str(), 0);

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
