#pragma once

#include "args/Args.h"

#include <string>
#include <vector>

namespace hn::cli {

// The words after the program on a game's command line: "-rdevice", the rendering backend and
// the game options, split at every single blank, empty pieces dropped.
std::vector<std::string> gameOptionWords(const Args& args);

} // namespace hn::cli
