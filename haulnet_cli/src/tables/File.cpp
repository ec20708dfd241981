/*
 * Builds the full paths of the tool's files from an already computed Dir, plus the home folder for
 * two of the login file candidates. It only joins texts and does not look at the disk.
 */
#include "tables/File.h"

#include "core/JoinPath.h"

namespace hn::cli {

File File::compute(const Dir& dir, const EnvLookup& env, std::string d3dcompilerMd5,
                   std::string ipcbridgeMd5) {
    const std::string home = homeDirectory(env);
    File file;
    // The order of the candidates is kept in loginusers_paths. With home /home/u the second one
    // becomes /home/u/.steam/config/loginusers.vdf.
    for (const std::string& steam : {joinPath(dir.XDG_DATA_HOME, "Steam"), joinPath(home, ".steam"),
                                     joinPath(home, ".steam/debian-installation")}) {
        file.loginusers_paths.push_back(joinPath(steam, loginvdf_inner));
    }
    file.default_configfile = joinPath(dir.XDG_CONFIG_HOME, "haulnet-cli/haulnet-cli.conf");
    file.proton_json = joinPath(dir.scriptdir, "proton.json");
    file.steamruntime_json = joinPath(dir.scriptdir, "steamruntime.json");
    file.inject_exe = joinPath(dir.scriptdir, "haulnet-cli.exe");
    file.d3dcompiler_47 = joinPath(dir.dllsdir, "d3dcompiler_47.dll");
    file.ipcbridge = joinPath(dir.ipcbrdir, "winediscordipcbridge.exe");
    file.flatpak_helper = joinPath(dir.scriptdir, "flatpak_helper.py");
    file.steamruntime_helper = joinPath(dir.scriptdir, "steamruntime_helper.py");
    // Digests are stored as given; their form is not checked here.
    file.d3dcompiler_47_md5 = std::move(d3dcompilerMd5);
    file.ipcbridge_md5 = std::move(ipcbridgeMd5);
    return file;
}

} // namespace hn::cli
