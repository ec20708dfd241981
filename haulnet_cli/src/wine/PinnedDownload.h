#pragma once

#include "core/Context.h"

#include <string>

namespace hn::cli {

// A helper program we fetch from the code-hosting host and only ever use with its pinned MD5.
struct PinnedFile {
    std::string name;        // "d3dcompiler_47.dll"
    std::string path;        // where the verified copy lives
    std::string requestPath; // on the code-hosting host
    std::string md5;         // empty when the build pins none: then it is never used
};

// Whether `path` is a readable file with exactly that MD5 (an unreadable one is not).
bool hasPinnedDigest(const std::string& path, const std::string& md5);

// Makes sure the verified copy exists: kept when its MD5 matches, else downloaded (and checked
// while written). A copy that cannot be had ends the tool with "Failed to download <name>".
void ensurePinnedFile(const Context& ctx, const PinnedFile& file);

} // namespace hn::cli
