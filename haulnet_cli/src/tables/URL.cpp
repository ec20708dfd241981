/*
 * Assembles the tool's web addresses from configured hosts. Each host is first reduced to its bare
 * form, then on() and after() add the scheme and path. Both pass an empty input on as empty, so a
 * host that is not configured never yields a half-built address.
 */
#include "tables/URL.h"

#include <string_view>

namespace hn::cli {
namespace {

std::string bareHost(std::string host) {
    constexpr std::string_view scheme = "https://";
    if (host.rfind(scheme, 0) == 0) {
        host.erase(0, scheme.size());
    }
    while (!host.empty() && host.back() == '/') {
        host.pop_back();
    }
    return host;
}

std::string on(const std::string& host, std::string_view path) {
    return host.empty() ? std::string() : "https://" + host + std::string(path);
}

std::string after(const std::string& base, std::string_view rest) {
    return base.empty() ? std::string() : base + std::string(rest);
}

} // namespace

// The tag appears twice: v1.2 ends in /releases/download/v1.2/haulnet-cli-v1.2.tar.xz.
std::string URL::rel_tarxz_tmpl(const std::string& tag) const {
    return after(project, "/releases/download/" + tag + "/haulnet-cli-" + tag + ".tar.xz");
}

URL URL::fromHosts(const Hosts& hosts) {
    URL url;
    url.code_host = bareHost(hosts.codeHost);
    // Must precede the after() calls below, which extend project.
    url.project = on(url.code_host, "/haulnet-cli/haulnet-cli");
    url.project_doc_inst = after(url.project, "#install");
    url.project_releases = after(url.project, "/releases");
    url.issueurl = after(url.project, "/issues");
    url.release = after(url.project, "/raw/master/RELEASE");
    url.listurl = on(bareHost(hosts.listHost), "/files.json");
    url.dlurl = bareHost(hosts.downloadHost);
    url.dlurlalt = bareHost(hosts.failoverHost);
    url.haulnet_api = on(bareHost(hosts.apiHost), "/v2/version");
    const std::string content = bareHost(hosts.contentHost);
    url.steamcmdlnx = on(content, "/client/installer/steamcmd_linux.tar.gz");
    url.steamcmdwin = on(content, "/client/installer/steamcmd.zip");
    // Both paths are copied unchanged, not joined to code_host.
    url.d3dcompilerpath = hosts.d3dcompilerpath;
    url.ipcbrpath = hosts.ipcbrpath;
    return url;
}

} // namespace hn::cli
