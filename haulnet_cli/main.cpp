#include "flow/Program.h"
#include "tables/Dir.h"

#include <clocale>
#include <cstdio>
#ifdef HN_CLI_TEST_SERVER_FROM_ENVIRONMENT
#include <cstdlib>
#include <string>
#endif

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

#ifdef HN_CLI_TEST_SERVER_FROM_ENVIRONMENT
// A port number 1 to 65535 as the variable `name` holds it; empty when it holds none.
std::string portIn(const char* name) {
    const char* value = std::getenv(name);
    const std::string digits = value ? value : "";
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const int port = std::stoi(digits);
    return port >= 1 && port <= 65535 ? std::to_string(port) : std::string();
}

// The test build only: every host is 127.0.0.1, on the port the whole-program test's server
// took from the system, and that server's certificate authority is trusted. Tests that run
// side by side each have a server of their own, so neither is fixed when the tool is built;
// nor is the key that signs the releases such a test serves (HN_TEST_RELEASE_PUBLIC_KEY, when
// set, in place of the built-in one).
bool pointAtTheTestServer(hn::cli::BuildSettings& build) {
    const std::string port = portIn("HN_TEST_HTTPS_PORT");
    const char* ca = std::getenv("HN_TEST_CA_FILE");
    if (port.empty() || !ca || !*ca) {
        std::fprintf(stderr, "haulnet-cli (test build): set HN_TEST_HTTPS_PORT to the port of the "
                             "local HTTPS test server and HN_TEST_CA_FILE to its CA file\n");
        return false;
    }
    for (std::string* host :
         {&build.hosts.codeHost, &build.hosts.listHost, &build.hosts.downloadHost,
          &build.hosts.failoverHost, &build.hosts.apiHost, &build.hosts.contentHost})
        *host += ":" + port;
    build.extraCaFile = ca;
    if (const char* key = std::getenv("HN_TEST_RELEASE_PUBLIC_KEY"); key && *key)
        build.releasePublicKey = key;
    return true;
}
#endif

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
#ifdef HN_CLI_TEST_SERVER_FROM_ENVIRONMENT
    if (!pointAtTheTestServer(environment.build))
        return 2;
#endif
    return hn::cli::runProgram(environment);
}
