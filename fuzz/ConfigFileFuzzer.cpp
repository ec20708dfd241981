// The whole configuration path: the bytes as haulnet-cli.conf, read, then
// every setting decided for each game. A configuration error is the one
// refusal; the file lives in a temporary folder removed at exit.
#include "FuzzInput.h"

#include "CliTables.h"

#include "config/ConfigFile.h"
#include "log/Logger.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace {

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hn-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            hn::fuzz::fail("cannot make a temporary folder");
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folder folder;
    static const hn::fuzz::CliTables tables((folder.path / "home").string());
    const std::string configfile = (folder.path / "haulnet-cli.conf").string();
    {
        std::ofstream out(configfile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    hn::cli::Logger::root().create(2, nullptr);
    for (const char* game : std::array{"zelvor", "dravik", "ets2"}) {
        hn::cli::Args args;
        args.game = game;
        args.wine = true;
        args.ets2 = args.game == "zelvor" || args.game == "ets2";
        args.ats = !args.ets2;
        args.singleplayer = args.game == "ets2";
        args.configfile = configfile;
        hn::cli::Context context = tables.context(args);
        try {
            hn::cli::ConfigFile config(context, configfile);
            config.parse_settings();
        } catch (const hn::cli::ConfigError&) {
        }
    }
    hn::cli::Logger::root().reset();
    return 0;
}
