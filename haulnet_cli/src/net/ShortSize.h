#pragma once

#include <cstdint>
#include <string>

namespace hn::cli {

// A size as the progress lines show it: "2", "345.6K", "7.8M".
std::string get_short_size(std::uint64_t bytes);

} // namespace hn::cli
