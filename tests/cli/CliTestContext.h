#pragma once

#include "cli/CliTestSupport.h"
#include "core/Context.h"
#include "kit/TemporaryDirectory.h"

#include <string>

namespace hn::cli::test {

// A Context over a temporary home: the tables are computed from a small environment, and the
// hosts point wherever a test says (usually the local HTTPS server).
struct CliTestContext {
    explicit CliTestContext(const Hosts& hosts = {}, const std::string& caFile = {})
        : lookup(lookupIn({{"HOME", home.path().string()},
                           {"XDG_DATA_HOME", (home.path() / "data").string()},
                           {"PATH", "/usr/bin:/bin"}})),
          dir(Dir::compute(lookup, (home.path() / "scripts").string())),
          file(File::compute(dir, lookup)),
          url(URL::fromHosts(hosts)), net{caFile, 5, 5, "haulnet-cli-test"},
          ctx{args, appid, dir, file, url, net, lookup, /*isLinux=*/true} {
        appid.proton = nlohmann::ordered_json::parse(R"({"7.0": 1887720, "default": "7.0"})");
        appid.steamruntime = nlohmann::json::parse(R"({"Linux": 1628350})");
    }

    testkit::TemporaryDirectory home{"hn-cli"};
    EnvLookup lookup;
    Args args;
    AppId appid;
    Dir dir;
    File file;
    URL url;
    NetSettings net;
    Context ctx;
};

} // namespace hn::cli::test
