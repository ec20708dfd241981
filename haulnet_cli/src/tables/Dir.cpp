/*
 * Derives the tool's folders from the home folder and two XDG variables, as plain path texts.
 * Nothing is created or checked for existence. compute() fills the fields from the base folders
 * downwards, and the per-game folders are built on request from haulnet_cli_data, so they need a
 * computed Dir.
 */
#include "tables/Dir.h"

#include "core/JoinPath.h"

#include <filesystem>
#include <system_error>

namespace hn::cli {
namespace {

std::string xdgFolder(const EnvLookup& env, const char* name, const std::string& fallback) {
    auto value = env(name);
    if (value && !value->empty() && value->front() == '/') {
        return *value;
    }
    return fallback;
}

// Any key but "ats" selects the ets2 folder name.
std::string gameFolderName(std::string_view dataKey) {
    return dataKey == "ats" ? "American Truck Simulator" : "Euro Truck Simulator 2";
}

} // namespace

std::string Dir::default_gamedir(std::string_view dataKey) const {
    return joinPath(joinPath(haulnet_cli_data, gameFolderName(dataKey)), "data");
}

std::string Dir::default_prefixdir(std::string_view dataKey) const {
    return joinPath(joinPath(haulnet_cli_data, gameFolderName(dataKey)), "prefix");
}

// Order matters: later fields join onto earlier ones. With XDG_DATA_HOME set to /srv/d,
// haulnet_cli_data is /srv/d/haulnet-cli and steamcmdpfx is /srv/d/haulnet-cli/steamcmd/pfx, while
// flatpak_steamdir stays under the home folder.
Dir Dir::compute(const EnvLookup& env, const std::string& scriptdir) {
    const std::string home = homeDirectory(env);
    Dir dir;
    dir.XDG_CONFIG_HOME = xdgFolder(env, "XDG_CONFIG_HOME", joinPath(home, ".config"));
    dir.XDG_DATA_HOME = xdgFolder(env, "XDG_DATA_HOME", joinPath(home, ".local/share"));
    dir.haulnet_cli_data = joinPath(dir.XDG_DATA_HOME, "haulnet-cli");
    dir.flatpak_steamdir = joinPath(home, ".local/share/Steam");
    dir.default_moddir = joinPath(dir.haulnet_cli_data, "Haulnet");
    dir.default_protondir = joinPath(dir.haulnet_cli_data, "Proton");
    dir.default_steamruntimedir = joinPath(dir.haulnet_cli_data, "SteamRuntime");
    dir.steamcmddir = joinPath(dir.haulnet_cli_data, "steamcmd");
    dir.steamcmdpfx = joinPath(dir.steamcmddir, "pfx");
    dir.dllsdir = joinPath(dir.haulnet_cli_data, "dlls");
    dir.ipcbrdir = joinPath(dir.haulnet_cli_data, "wine-discord-ipc-bridge");
    dir.scriptdir = scriptdir;
    return dir;
}

std::string locateScriptdir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // On Linux this link names the running executable itself, however it was started. argv0 serves
    // only when the link can't be read.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0 != nullptr) {
        exe = fs::weakly_canonical(fs::absolute(argv0, ec), ec);
    }
    fs::path folder = exe.parent_path() / "_internal" / "haulnet_cli";
    // weakly_canonical accepts a path whose last parts don't exist, so a missing data folder is no
    // error here. If resolving fails, the unresolved path is returned.
    fs::path resolved = fs::weakly_canonical(folder, ec);
    return (ec ? folder : resolved).string();
}

} // namespace hn::cli
