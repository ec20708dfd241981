#pragma once

#include "core/Context.h"
#include "process/Process.h"

#include <string>
#include <vector>

namespace hn::cli {

// Whether the variable is set to a non-empty text other than "0".
bool is_envar_enabled(const Environment& env, const std::string& name);

// The environment the registry commands run in: `env` with WINEDEBUG "-all" and WINEPREFIX
// the prefix; with Proton also WINEESYNC and WINEFSYNC as PROTON_NO_ESYNC/NO_FSYNC decide.
Environment registryEnvironment(const Environment& env, const std::string& prefix, bool proton);

// Runs `wine` + `arguments` to its end without looking at its status; a command that cannot
// be started ends the tool ("Failed to run <what>: " and the system's error).
void runWineCommand(const std::vector<std::string>& wine, const std::vector<std::string>& arguments,
                    const Environment& env, const std::string& what);

// Turns the Wine virtual desktop of the prefix on (with the size of "--wine-desktop") or off.
void set_wine_desktop_registry(const Context& ctx, const Environment& env,
                               const std::string& prefix, const std::vector<std::string>& wine,
                               bool enable);

} // namespace hn::cli
