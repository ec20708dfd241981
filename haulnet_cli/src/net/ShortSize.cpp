/*
 * Turns a byte count into short text, switching unit at 1024 and 1024 * 1024; 1536 gives "1.5K".
 */
#include "net/ShortSize.h"

#include "core/Format.h"

namespace hn::cli {

std::string get_short_size(std::uint64_t bytes) {
    if (bytes < 1024) {
        return std::to_string(bytes);
    }
    if (bytes < 1024 * 1024) {
        return format("%.1fK", static_cast<double>(bytes) / 1024.0);
    }
    return format("%.1fM", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

} // namespace hn::cli
