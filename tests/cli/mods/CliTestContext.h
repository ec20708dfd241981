#pragma once

#include "core/Context.h"
#include "kit/TemporaryDirectory.h"
#include "log/Logger.h"
#include "mods/Md5.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace hn::cli::test {

// A Context over a temporary home: the tables are computed from a small environment, and the
// hosts point wherever a test says (usually the local HTTPS server).
struct CliTestContext {
    explicit CliTestContext(const Hosts& hosts = {}, const std::string& caFile = {})
        : vars{{"HOME", home.path().string()},
               {"XDG_DATA_HOME", (home.path() / "data").string()},
               {"PATH", "/usr/bin:/bin"}},
          dir(Dir::compute(lookup(), (home.path() / "scripts").string())),
          file(File::compute(dir, lookup())),
          url(URL::fromHosts(hosts)), net{caFile, 5, 5, "haulnet-cli-test"}, ctx{args,     appid,
                                                                                 dir,      file,
                                                                                 url,      net,
                                                                                 lookup(), true} {
        appid.proton = nlohmann::ordered_json::parse(R"({"7.0": 1887720, "default": "7.0"})");
        appid.steamruntime = nlohmann::json::parse(R"({"Linux": 1070560})");
    }

    EnvLookup lookup() const {
        return [this](const std::string& name) -> std::optional<std::string> {
            const auto found = vars.find(name);
            return found == vars.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
    }

    testkit::TemporaryDirectory home{"hn-cli"};
    std::map<std::string, std::string> vars;
    Args args;
    AppId appid;
    Dir dir;
    File file;
    URL url;
    NetSettings net;
    Context ctx;
};

// Collects every log line at debug level for the life of the object.
struct LogCapture {
    LogCapture() {
        Logger::root().reset();
        Logger::root().setLevel(Logger::Level::debug);
        Logger::root().addSink([this](std::string_view line) { text += line; });
    }
    ~LogCapture() { Logger::root().reset(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text;
};

inline std::string md5Of(const std::string& body) {
    Md5 md5;
    md5.update(body);
    return md5.hexDigest();
}

// The whole file, or nothing when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace hn::cli::test
