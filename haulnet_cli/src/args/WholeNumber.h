#pragma once

#include <optional>
#include <string_view>

namespace hn::cli {

// A whole number, with an optional sign ("+" or "-") and blanks or tabs around it; anything
// else, out of range included, is not one.
std::optional<long long> parseWholeNumber(std::string_view text);

} // namespace hn::cli
