#pragma once

#include "core/Environment.h"

#include <string>
#include <string_view>

namespace hn::cli {

// The tool's folders, computed once at start from the environment of that moment. Every
// value is an absolute path text.
struct Dir {
    std::string XDG_CONFIG_HOME;  // XDG_CONFIG_HOME, else "~/.config"
    std::string XDG_DATA_HOME;    // XDG_DATA_HOME, else "~/.local/share"
    std::string haulnet_cli_data; // the tool's data folder: XDG_DATA_HOME/haulnet-cli
    std::string flatpak_steamdir; // "~/.local/share/Steam", not derived from XDG_DATA_HOME
    std::string default_moddir;
    std::string default_protondir;
    std::string default_steamruntimedir;
    std::string steamcmddir;
    std::string steamcmdpfx; // the Wine prefix the Windows SteamCMD runs in
    std::string dllsdir;
    std::string ipcbrdir;
    std::string scriptdir; // the folder of the tool's data files, links resolved

    // Relative to a Wine prefix.
    static constexpr std::string_view system32_inner = "dosdevices/c:/windows/system32";

    // Per game, by data key ("ets2" or "ats").
    std::string default_gamedir(std::string_view dataKey) const;
    std::string default_prefixdir(std::string_view dataKey) const;

    // An XDG variable that is unset, empty or relative counts as unset (a relative value
    // would make every data folder depend on the current folder).
    static Dir compute(const EnvLookup& env, const std::string& scriptdir);
};

// The folder that holds the tool's data files: "_internal/haulnet_cli" beside the running
// executable, with symbolic links resolved.
std::string locateScriptdir(const char* argv0);

} // namespace hn::cli
