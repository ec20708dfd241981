#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

namespace hn::cli {

// The folder an archive is unpacked into, read and changed only through descriptors: each
// folder below it is opened with O_NOFOLLOW from the folder down, so a link on disk (one an
// earlier archive left, or one put there meanwhile) never leads a read or a removal elsewhere.
namespace DiskLinks {

// Every symbolic link below `top` (its path relative to `top`, components joined by "/") and
// its target; empty when `top` does not exist. Throws ArchiveError when a folder below cannot
// be read, since a link there would go unseen.
std::unordered_map<std::string, std::string> collect(const std::filesystem::path& top);

// Removes `name` (relative to `folder`) when it is no folder and every folder on its way is
// one, not a link; false when it was not removed.
bool removeName(const std::filesystem::path& folder, const std::filesystem::path& name);

} // namespace DiskLinks
} // namespace hn::cli
