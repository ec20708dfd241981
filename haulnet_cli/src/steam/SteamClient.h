#pragma once

#include "core/Context.h"
#include "process/Process.h"
#include "process/Sleeper.h"

#include <optional>
#include <string>
#include <vector>

namespace hn::cli {

// Whether Steam runs: the native client (pgrep) with Proton, Windows Steam inside the prefix
// (the Wine debugger's process list) with Wine. `wine` is the list of words that runs Wine.
// A process list that cannot be had, twice in a row, ends the tool with a FatalError.
bool check_steam_process(bool use_proton, const std::vector<std::string>& wine,
                         const Environment& env);

// The executable names of the Wine debugger's "info process" list.
std::vector<std::string> windowsProcessNames(const std::string& processList);

// The login files the Proton path watches: only the one inside `native_steam_dir` when that is
// not "auto", else every file of `loginusers_paths`.
std::vector<std::string> native_login_files(const Context& ctx);

// Starts Steam when it does not run and waits for its login. Returns the native Steam folder
// on the Proton path (or nothing); nothing of use on the Wine path.
std::optional<std::string> wait_for_steam(const Context& ctx, bool use_proton,
                                          const std::vector<std::string>& login_files,
                                          const std::vector<std::string>& wine,
                                          const Environment& env, const Sleeper& sleep);

// Counts down at most `timeout` seconds until one of `login_files` is newer than its time in
// `times`; the Steam folder of that file, or the fallback when the time runs out.
std::optional<std::string> wait_for_loginvdf_update(const Context& ctx, bool use_proton,
                                                    const std::vector<std::string>& login_files,
                                                    const std::vector<double>& times,
                                                    const Sleeper& sleep, int timeout = 99);

// The Steam folder of the most recently modified login file, or nothing.
std::optional<std::string> find_most_recent_steamdir(const std::vector<std::string>& login_files);

// Modification times in seconds since the epoch; 0 for a file that cannot be examined.
std::vector<double> get_mtime(const std::vector<std::string>& files);

// The Steam folder that SteamCMD's library-file backup works on.
std::optional<std::string> get_steamdir(const Context& ctx);

// The Steam folder followed by the library folders its libraryfolders.vdf lists.
std::vector<std::string> get_steam_library_dirs(const std::string& steam_folder);

// The account name of the remembered, most recent Steam user: on the Wine path first the
// login file of `wine_steam_dir`, then the files of `loginusers_paths`. Missing, unreadable
// or malformed files are skipped; nothing when no user matches.
std::optional<std::string> get_current_steam_user(const Context& ctx);

// The Steam folder a login file belongs to: the file's path without "config/loginusers.vdf".
std::string steamdirOfLoginFile(const std::string& loginFile);

} // namespace hn::cli
