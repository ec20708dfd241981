#pragma once

#include "core/Context.h"

#include <string>

namespace hn::cli {

// The path of the verified Discord bridge program, fetched when missing or changed; a copy
// that cannot be had ends the tool with "Failed to download winediscordipcbridge.exe".
std::string setup_wine_discord_ipc_bridge(const Context& ctx);

} // namespace hn::cli
