#pragma once

#include "tables/Dir.h"

#include <optional>
#include <string>

namespace hn::cli {

// The version text: the first line of RELEASE beside the data folder, followed by " (<short
// commit hash>)" when the tool runs from a git checkout of its own; "unknown" without RELEASE.
std::string get_version_string(const Dir& dir);

// Whether SDL2 ("libSDL2-2.0.so.0") can be loaded. Always true outside Linux.
bool check_libsdl2(bool isLinux);

// The first line of a text file with trailing white space removed; nothing when the file
// cannot be read, is no regular file, or its first line is too long to be a version.
std::optional<std::string> readFirstLine(const std::string& path);

} // namespace hn::cli
