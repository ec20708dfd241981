#pragma once

#include <string>

// Where this build put what the tests read: the checkout, the built bundle and the folders the
// build made for the tests. They are compiled into one generated source of the build folder
// (BuildPaths.cpp.in) rather than into each test file, so that a clone of the project in another
// folder compiles its tests from the compiler cache.
namespace hn::testkit::BuildPaths {

std::string sourceDir();          // the checkout
std::string bundleDir();          // HaulnetMacLauncher.app of this build
std::string testHome();           // HOME of every test program
std::string cliTestHostsDir();    // the test build of haulnet-cli, every host on 127.0.0.1
std::string sdl2StandInDir();     // the stand-in SDL2 library of the whole-program tests
std::string wineBottleTemplate(); // the Wine prefix ctest makes once per run
std::string winePrograms();       // our own Windows programs, cross-compiled

} // namespace hn::testkit::BuildPaths
