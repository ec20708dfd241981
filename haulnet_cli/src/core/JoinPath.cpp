/*
 * Joins through std::filesystem, which adds a separator where needed: "/a" and "b" give "/a/b".
 */
#include "core/JoinPath.h"

#include <filesystem>

namespace hn::cli {

std::string joinPath(const std::string& base, std::string_view rest) {
    return (std::filesystem::path(base) / std::filesystem::path(rest)).string();
}

} // namespace hn::cli
