#pragma once

#include "core/Context.h"
#include "flow/GameStarterInterface.h"
#include "net/HttpsClient.h"
#include "tables/URL.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hn::cli {

class ConfigFile;

// The steps of the other modules that the flow runs, injected so the flow is tested with
// fakes. Each starts out as the real step.
struct ProgramSteps {
    ProgramSteps();

    std::function<void(Context&)> update_game; // SteamCMD install/update
    std::function<void(Context&)> update_mod;  // mod file update
    std::function<std::unique_ptr<GameStarterInterface>(Context&, ConfigFile&)> createWineStarter;
    std::function<std::unique_ptr<GameStarterInterface>(Context&, ConfigFile&)> createProtonStarter;
    // Whether SDL2 can be loaded; empty: check_libsdl2 for the context's platform.
    std::function<bool()> check_libsdl2;
    // The logged-in Steam account name for an update without "-n"; empty: none is detected.
    std::function<std::optional<std::string>(Context&)> detectAccount;
};

// What a build fixes: the hosts, the extra CA file, the release signing key and the two
// expected digests.
struct BuildSettings {
    Hosts hosts;
    std::string extraCaFile;
    std::string releasePublicKey; // Base64 of the raw 32-byte Ed25519 key
    std::string d3dcompiler_47_md5;
    std::string ipcbridge_md5;
};

// Everything main needs from outside the process.
struct ProgramEnvironment {
    std::vector<std::string> arguments; // without the program name
    std::string scriptdir;
    EnvLookup env;
    bool isLinux = false;
    BuildSettings build;
    ProgramSteps steps;
    // The output stream (version text, child output) and the error stream (log, messages).
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// Runs the whole tool and returns its exit status (0, 1 or 2). Messages of failures go to
// the error stream (fatal messages) and through the Logger.
int runProgram(const ProgramEnvironment& environment);

} // namespace hn::cli
