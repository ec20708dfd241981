#pragma once

#include "core/Context.h"
#include "process/Process.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hn::cli {

// Places the verified native 64-bit d3dcompiler_47.dll into the prefix's system32 folder and
// tells Wine to prefer it for the game. `wine` is the list of words that runs Wine; `env` the
// tool's environment. A download, copy or start failure ends the tool.
void activate_native_d3dcompiler_47(const Context& ctx, const Environment& env,
                                    const std::string& prefix,
                                    const std::vector<std::string>& wine);

// Whether the prefix already holds the verified DLL (with Proton, also whether Proton is at
// least as new as the prefix).
bool is_d3dcompiler_setup_skippable(const Context& ctx);

// The game's executable name, as the DLL override is keyed.
std::string gameExecutableName(const Args& args);

// (major, minor) of a Proton prefix "version" line such as "6.3-2" or "6.10-GE-1".
std::optional<std::pair<int, int>> parsePrefixVersion(const std::string& line);
// (major, minor) of the last CURRENT_PREFIX_VERSION="..." line of a Proton script.
std::optional<std::pair<int, int>> parseProtonScriptVersion(const std::string& script);

} // namespace hn::cli
