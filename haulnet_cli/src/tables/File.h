#pragma once

#include "tables/Dir.h"

#include <string>
#include <string_view>
#include <vector>

namespace hn::cli {

// The tool's files. Entries ending in "_inner" are relative and joined to a folder where used.
struct File {
    static constexpr std::string_view loginvdf_inner = "config/loginusers.vdf";
    static constexpr std::string_view steamlibvdf_inner = "steamapps/libraryfolders.vdf";
    static constexpr std::string_view steamlibvdf_inner_legacy = "SteamApps/libraryfolders.vdf";
    static constexpr std::string_view overlayrenderer_inner = "ubuntu12_64/gameoverlayrenderer.so";
    static constexpr std::string_view d3dcompiler_47_inner =
        "dosdevices/c:/windows/system32/d3dcompiler_47.dll";
    static constexpr std::string_view sdl2_soname = "libSDL2-2.0.so.0";

    // XDG_DATA_HOME/Steam, ~/.steam, ~/.steam/debian-installation, each + loginvdf_inner.
    std::vector<std::string> loginusers_paths;
    std::string default_configfile;  // XDG_CONFIG_HOME/haulnet-cli/haulnet-cli.conf
    std::string proton_json;         // scriptdir/proton.json
    std::string steamruntime_json;   // scriptdir/steamruntime.json
    std::string inject_exe;          // scriptdir/haulnet-cli.exe: the Windows injector
    std::string d3dcompiler_47;      // dllsdir/d3dcompiler_47.dll: the downloaded copy
    std::string ipcbridge;           // ipcbrdir/winediscordipcbridge.exe
    std::string flatpak_helper;      // scriptdir/flatpak_helper.py
    std::string steamruntime_helper; // scriptdir/steamruntime_helper.py

    // Expected MD5 digests (32 lower-case hex digits); build settings, empty when not set.
    std::string d3dcompiler_47_md5;
    std::string ipcbridge_md5;

    static File compute(const Dir& dir, const EnvLookup& env, std::string d3dcompilerMd5 = {},
                        std::string ipcbridgeMd5 = {});
};

} // namespace hn::cli
