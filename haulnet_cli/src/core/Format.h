#pragma once

#include <string>

namespace hn::cli {

// printf-style formatting into a std::string, for the tool's "%s"-style log and error texts.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace hn::cli
