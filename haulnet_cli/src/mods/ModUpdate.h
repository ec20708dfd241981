#pragma once

#include "core/Context.h"
#include "mods/FileList.h"
#include "net/Downloader.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hn::cli {

// Brings the mod folder up to date with the service's file list: every listed file that is
// missing or has another MD5 is downloaded, from the download host and then, for whatever is
// left, from the failover host. Every failure is a FatalError; nothing outside the mods
// folder is ever written.
void update_mod(Context& ctx);

// The entries of `files` whose copy in `moddir` is missing or differs, in list order. Every
// destination is checked first, so an unsafe entry stops the update before any file is read.
// The copies are hashed on all cores at once; a file that cannot be read is a FatalError,
// the first such file in list order.
std::deque<DownloadEntry> queueOutdatedFiles(const std::string& moddir,
                                             const std::vector<ModFile>& files);

// "/files" + the file's path with everything but unreserved characters and "/" percent-encoded,
// so a name can never change what the request asks for.
std::string modRequestPath(std::string_view filePath);

struct SupportedGameVersions {
    std::string ets2;
    std::string ats;
};

// The game versions the service supports, each with its letters "s" removed; nothing (and a
// warning) when the web API cannot be asked or does not say.
std::optional<SupportedGameVersions> get_supported_game_versions(const Context& ctx);

// The Steam branch for the game update: "-b" when given, else "public", or for a downgrade
// "temporary_<major>_<minor>" of the supported version.
std::string determine_game_branch(const Context& ctx);

} // namespace hn::cli
