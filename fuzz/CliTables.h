#pragma once

// The constant tables of haulnet-cli over a made-up home, as the CLI targets
// need them: nothing here looks at the real user's environment.

#include "args/Args.h"
#include "core/Context.h"
#include "core/Environment.h"
#include "tables/AppId.h"
#include "tables/Dir.h"
#include "tables/File.h"
#include "tables/URL.h"

#include <map>
#include <string>

namespace hn::fuzz {

// haulnet-cli's data files in the checkout; defined in a source the build generates, so the
// checkout's place is in no target's flags (the compiler cache serves clones in other folders).
std::string cliDataDir();

struct CliTables {
    explicit CliTables(const std::string& home)
        : values{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}},
          lookup([this](const std::string& name) -> std::optional<std::string> {
              const auto found = values.find(name);
              if (found == values.end())
                  return std::nullopt;
              return found->second;
          }),
          dir(cli::Dir::compute(lookup, cliDataDir())), file(cli::File::compute(dir, lookup)),
          appid(cli::AppId::load(cliDataDir() + "/proton.json",
                                 cliDataDir() + "/steamruntime.json")),
          url(cli::URL::fromHosts({})) {}
    CliTables(const CliTables&) = delete;
    CliTables& operator=(const CliTables&) = delete;

    cli::Context context(cli::Args& args) const {
        return cli::Context{args, appid, dir, file, url, net, lookup, /*isLinux=*/true};
    }

    std::map<std::string, std::string> values;
    cli::EnvLookup lookup;
    cli::Dir dir;
    cli::File file;
    cli::AppId appid;
    cli::URL url;
    cli::NetSettings net;
};

} // namespace hn::fuzz
