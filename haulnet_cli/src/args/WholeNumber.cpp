/*
 * Trims blanks and tabs, drops one leading plus sign and hands the rest to std::from_chars, which
 * must consume it to the last character.
 */
#include "args/WholeNumber.h"

#include <charconv>

namespace hn::cli {

std::optional<long long> parseWholeNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // One sign at most: from_chars would read the "-" of "+-5" as the number's own.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A lone "+" leaves empty text, "12x" stops at the x, and a number beyond long long sets
    // error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace hn::cli
