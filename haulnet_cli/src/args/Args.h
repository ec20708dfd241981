#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hn::cli {

// The one settings record of the process. The command-line parser writes one field per
// option; process_actions_gamenames, the argument checks and the configuration file rewrite
// fields afterwards; every other step reads it. An empty optional means "not given" (distinct
// from false or the empty text), so that the game's section of the configuration file can
// still fill it; after ConfigFile::parse_settings those fields hold a value.
struct Args {
    // Options, in the order of the help text.
    std::optional<std::string> beta;
    std::string configfile;           // default: File::default_configfile
    long long download_throttle = -1; // KiB/s; 0 or negative: no limit
    std::optional<bool> flatpak_steam;
    std::optional<std::string> gamedir;
    std::string proton_appid; // default: the AppID of proton.json's default version
    std::optional<std::string> logfile;
    std::optional<std::string> moddir;
    std::optional<std::string> account;
    std::optional<std::string> protondir;
    bool proton = false;
    std::string rendering_backend = "auto"; // "auto", "dx11" or "gl"
    std::optional<std::string> steamruntimedir;
    std::optional<int> verbose; // counted "-v"
    bool wine = false;
    std::optional<std::string> prefixdir;
    bool activate_native_d3dcompiler_47 = false;
    bool check_windows_steam = false;
    std::optional<bool> disable_proton_overlay;
    std::optional<bool> disable_steamruntime;
    std::optional<std::string> game_options;
    std::string native_steam_dir = "auto";
    bool self_update = false;
    bool skip_update_proton = false;
    bool use_wined3d = false;
    std::optional<std::string> wine_desktop;
    std::optional<std::string> wine_steam_dir;
    bool without_wine_discord_ipc_bridge = false;
    std::optional<bool> do_not_backup_libraryfolders_vdf;
    bool version = false;

    // Positionals.
    std::string action = "updateandstart";
    std::string game = "zelvor";

    // Set by process_actions_gamenames.
    bool start = false;
    bool update = false;
    bool downgrade = false;
    bool kill_procs = false;
    bool ets2 = false;
    bool ats = false;
    bool singleplayer = false;

    // Set by check_args_errors: the game's Steam AppID as text.
    std::string steamid;

    // "ets2" for zelvor and ets2, "ats" for dravik and ats: selects the per-game defaults.
    std::string_view gameDataKey() const { return ats ? "ats" : "ets2"; }
    bool multiplayer() const { return !singleplayer; }
    int verbosity() const { return verbose.value_or(0); }
};

} // namespace hn::cli
