/*
 * Formats in two passes, one to measure the text and one to write it.
 */
#include "core/Format.h"

#include <cstdarg>
#include <cstdio>

namespace hn::cli {

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // A pass uses up its va_list, so measuring gets a copy.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        // Room for the closing null, cut off again afterwards: "abc" takes 4, then 3.
        text.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, args);
        text.resize(static_cast<std::size_t>(size));
    }
    va_end(args);
    return text;
}

} // namespace hn::cli
