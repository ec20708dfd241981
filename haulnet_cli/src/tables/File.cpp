#include "tables/File.h"

#include <filesystem>

namespace hn::cli {
namespace {

std::string join(const std::string& base, std::string_view rest) {
    return (std::filesystem::path(base) / std::filesystem::path(rest)).string();
}

} // namespace

File File::compute(const Dir& dir, const EnvLookup& env, std::string d3dcompilerMd5,
                   std::string ipcbridgeMd5) {
    const std::string home = homeDirectory(env);
    File file;
    for (const std::string& steam : {join(dir.XDG_DATA_HOME, "Steam"), join(home, ".steam"),
                                     join(home, ".steam/debian-installation")}) {
        file.loginusers_paths.push_back(join(steam, loginvdf_inner));
    }
    file.default_configfile = join(dir.XDG_CONFIG_HOME, "haulnet-cli/haulnet-cli.conf");
    file.proton_json = join(dir.scriptdir, "proton.json");
    file.steamruntime_json = join(dir.scriptdir, "steamruntime.json");
    file.inject_exe = join(dir.scriptdir, "haulnet-cli.exe");
    file.d3dcompiler_47 = join(dir.dllsdir, "d3dcompiler_47.dll");
    file.ipcbridge = join(dir.ipcbrdir, "winediscordipcbridge.exe");
    file.flatpak_helper = join(dir.scriptdir, "flatpak_helper.py");
    file.steamruntime_helper = join(dir.scriptdir, "steamruntime_helper.py");
    file.d3dcompiler_47_md5 = std::move(d3dcompilerMd5);
    file.ipcbridge_md5 = std::move(ipcbridgeMd5);
    return file;
}

} // namespace hn::cli
