#pragma once

#include "core/Context.h"
#include "core/FatalError.h"
#include "kit/BuildPaths.h"
#include "log/Logger.h"
#include "net/Md5.h"

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace hn::cli::test {

inline std::string dataFolder() {
    return hn::testkit::BuildPaths::sourceDir() + "/haulnet_cli/data/haulnet_cli";
}

inline EnvLookup lookupIn(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// The tool's tables over a given home and data folder, and a Context over them.
struct Tables {
    explicit Tables(std::map<std::string, std::string> env = {{"HOME", "/home/u"}},
                    std::string scriptdir = dataFolder(), Hosts hosts = {})
        : lookup(lookupIn(std::move(env))), dir(Dir::compute(lookup, scriptdir)),
          file(File::compute(dir, lookup)),
          appid(AppId::load(dataFolder() + "/proton.json", dataFolder() + "/steamruntime.json")),
          url(URL::fromHosts(hosts)) {}

    Context context(bool isLinux = false) {
        return Context{args, appid, dir, file, url, net, lookup, isLinux};
    }

    EnvLookup lookup;
    Dir dir;
    File file;
    AppId appid;
    URL url;
    NetSettings net;
    Args args;
};

// Collects the root log's lines for one test (at debug level by default) and quiets the error
// stream.
class LogCapture {
public:
    explicit LogCapture(int verbose = 2) {
        Logger::root().create(verbose, nullptr);
        Logger::root().addSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~LogCapture() { Logger::root().reset(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    std::string text() const {
        std::string all;
        for (const auto& line : lines_) {
            all += line;
        }
        return all;
    }
    bool contains(const std::string& line) const {
        for (const auto& l : lines_) {
            if (l == line + "\n") {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::string> lines_;
};

// The message of the FatalError that `step` ends with; `passed` when it ends without one.
inline std::string fatalMessageOf(const std::function<void()>& step,
                                  const std::string& passed = "") {
    try {
        step();
    } catch (const FatalError& error) {
        return error.what();
    }
    return passed;
}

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

// Sets a file's access and modification times to `seconds` since the epoch; false when it
// cannot.
inline bool setMtime(const std::string& path, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace hn::cli::test
