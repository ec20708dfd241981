#pragma once

#include "process/Process.h"

#include <string>
#include <vector>

namespace hn::cli {

// The info-level entry that shows how a game is started: the runner, the listed variables
// (those not set are left out) and the command, its options on a last line of their own:
//   Running Wine:
//     WINEARCH=win64
//     wine
//       explorer
//       ...
//         -rdevice dx11 -nointro -64bit
std::string formatRunLog(const std::string& runner, const std::vector<std::string>& names,
                         const Environment& env, const std::vector<std::string>& args);

void log_info_formatted_envars_and_args(const std::string& runner,
                                        const std::vector<std::string>& names,
                                        const Environment& env,
                                        const std::vector<std::string>& args);

} // namespace hn::cli
