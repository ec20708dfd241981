#include "core/SmallFile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace hn::cli {

std::string readSmallFile(const std::string& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::system_error(errno, std::generic_category(), path);
    }
    std::string text;
    char block[16384];
    while (text.size() <= maxBytes && (in.read(block, sizeof block), in.gcount() > 0)) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
    }
    if (text.size() > maxBytes) {
        text.resize(maxBytes + 1);
    }
    return text;
}

} // namespace hn::cli
