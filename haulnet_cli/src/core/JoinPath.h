#pragma once

#include <string>
#include <string_view>

namespace hn::cli {

// `rest` below `base` as one path text, the way the tables and checks name their files; an
// absolute `rest` stands on its own.
std::string joinPath(const std::string& base, std::string_view rest);

} // namespace hn::cli
