#pragma once

#include <string>

namespace hn::cli {

// The hosts behind the URL table. They are build settings (CMake cache variables, see
// haulnet_cli/CMakeLists.txt); each is "host" or "host:port", and an "https://" in front is
// accepted and dropped. An empty host means the build has none: the entries on it stay empty.
struct Hosts {
    std::string codeHost{};        // the code-hosting host (project page, releases, DLLs)
    std::string listHost{};        // the mod file list host
    std::string downloadHost{};    // the mod download host
    std::string failoverHost{};    // its failover host
    std::string apiHost{};         // the service's web API host
    std::string contentHost{};     // the game platform's content host (SteamCMD archives)
    std::string d3dcompilerpath{}; // path of a pinned redistributable 64-bit d3dcompiler_47.dll
    std::string ipcbrpath{}; // path of winediscordipcbridge.exe of wine-discord-ipc-bridge v0.0.2
};

// The addresses the tool uses. Every value is a full "https://" address, except dlurl,
// dlurlalt and code_host (host names, with a port when the build gives one) and the two
// paths on the code-hosting host.
struct URL {
    std::string project;          // https://<code_host>/haulnet-cli/haulnet-cli
    std::string project_doc_inst; // project + "#install"
    std::string project_releases; // project + "/releases"
    std::string issueurl;         // project + "/issues"
    std::string release;          // project + "/raw/master/RELEASE"
    std::string listurl;          // https://<listHost>/files.json
    std::string dlurl;            // host name only
    std::string dlurlalt;         // host name only
    std::string haulnet_api;      // https://<apiHost>/v2/version
    std::string steamcmdlnx;      // https://<contentHost>/client/installer/steamcmd_linux.tar.gz
    std::string steamcmdwin;      // https://<contentHost>/client/installer/steamcmd.zip
    std::string code_host;        // host name only
    std::string d3dcompilerpath;
    std::string ipcbrpath;

    // project + "/releases/download/" + tag + "/haulnet-cli-" + tag + ".tar.xz"; empty when
    // the build has no code-hosting host.
    std::string rel_tarxz_tmpl(const std::string& tag) const;

    static URL fromHosts(const Hosts& hosts);
};

} // namespace hn::cli
