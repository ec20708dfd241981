#pragma once

#include "core/Context.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hn::cli {

// Sets start/update/downgrade/kill_procs from the action and ets2/ats/singleplayer from the
// game. Runs right after parsing.
void process_actions_gamenames(Args& args);

// Runs after the log exists and before the configuration file is read: Proton or Wine, and
// the Proton AppID. Throws FatalError.
void check_args_errors_early(Context& context);

// Detects the logged-in Steam account name (nothing when it cannot).
using AccountDetector = std::function<std::optional<std::string>()>;

// Runs after the configuration file has filled the settings. Throws FatalError.
void check_args_errors(Context& context, const AccountDetector& detectAccount = {});

// Whether a text is a DOS/Windows absolute path: a letter, ":" and a backslash.
bool is_dos_style_abspath(std::string_view path);

} // namespace hn::cli
