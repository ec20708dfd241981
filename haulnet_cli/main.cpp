#include "flow/Program.h"
#include "tables/Dir.h"

#include <clocale>
#include <cstdio>

// The build fixes these (haulnet_cli/CMakeLists.txt); empty means the build has none.
#ifndef HN_CLI_CODE_HOST
#error "haulnet-cli is built through haulnet_cli/CMakeLists.txt, which sets its hosts"
#endif

namespace {

hn::cli::BuildSettings builtInSettings() {
    hn::cli::BuildSettings build;
    build.hosts.codeHost = HN_CLI_CODE_HOST;
    build.hosts.listHost = HN_CLI_LIST_HOST;
    build.hosts.downloadHost = HN_CLI_DOWNLOAD_HOST;
    build.hosts.failoverHost = HN_CLI_FAILOVER_HOST;
    build.hosts.apiHost = HN_CLI_API_HOST;
    build.hosts.contentHost = HN_CLI_CONTENT_HOST;
    build.hosts.d3dcompilerpath = HN_CLI_D3DCOMPILER_PATH;
    build.hosts.ipcbrpath = HN_CLI_IPCBRIDGE_PATH;
    build.extraCaFile = HN_CLI_EXTRA_CA_FILE;
    build.releasePublicKey = HN_CLI_RELEASE_PUBLIC_KEY;
    build.d3dcompiler_47_md5 = HN_CLI_D3DCOMPILER_47_MD5;
    build.ipcbridge_md5 = HN_CLI_IPCBRIDGE_MD5;
    return build;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_TIME, "C");
    // The launcher's console must see a progress line without a line break at once.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    hn::cli::ProgramEnvironment environment;
    for (int i = 1; i < argc; ++i) {
        environment.arguments.emplace_back(argv[i]);
    }
    environment.scriptdir = hn::cli::locateScriptdir(argc > 0 ? argv[0] : nullptr);
    environment.env = hn::cli::processEnvironment();
#ifdef __linux__
    environment.isLinux = true;
#endif
    environment.build = builtInSettings();
    return hn::cli::runProgram(environment);
}
