// The entry of every test program. Before any test runs, it points HOME and the
// XDG folders (the runtime folder too) into the build tree, so that no test can read or write the
// real user's settings (the standard user-defaults store lives there), and it makes Qt use its
// offscreen platform.
#include "kit/BuildPaths.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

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
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
