#include "cli/CliTestContext.h"
#include "cli/FinishedWithoutWaiting.h"
#include "core/FatalError.h"
#include "flow/VersionString.h"
#include "proton/ProtonVersion.h"
#include "steam/SteamClient.h"
#include "wine/NativeD3dCompiler.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += "[" + item + "]";
    }
    return text;
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A Proton start whose prefix holds the pinned DLL, with Proton's version files beside it:
// the DX11 set-up may then be skipped when the prefix is no newer than Proton.
struct ProtonPrefix {
    ProtonPrefix() {
        context.args.proton = true;
        context.args.prefixdir = (context.home.path() / "compatdata").string();
        context.args.protondir = (context.home.path() / "proton").string();
        context.file.d3dcompiler_47_md5 = "d41d8cd98f00b204e9800998ecf8427e"; // an empty file
        writeFile(context.home.path() / "compatdata/pfx" / File::d3dcompiler_47_inner, "");
        writeFile(context.home.path() / "compatdata/version", "6.3-3\n");
        writeFile(context.home.path() / "proton/proton", "CURRENT_PREFIX_VERSION=\"6.3-3\"\n");
    }

    std::string skippable() const {
        return is_d3dcompiler_setup_skippable(context.ctx) ? "skipped" : "set up";
    }

    test::CliTestContext context;
};

// Each file the tool reads from a bottle, Proton or its own folder, put there as a FIFO: the
// step finishes at once and goes on as it does when the file cannot be read (opening a FIFO to
// read waits for a writer that never comes).
TEST(FilesTheToolReads, AFifoInPlaceOfAnyIsPassedOverWithoutWaiting) {
    struct Case {
        const char* name;
        std::string fifo;                                     // under the test's home
        std::function<void(const fs::path& home)> prepare;    // the other files the step reads
        std::function<std::string(const fs::path& home)> run; // the step, as its outcome
        std::string unreadable;                               // its outcome for an unreadable file
    };
    const auto libraries = [](const fs::path& home) {
        return joined(get_steam_library_dirs((home / "Steam").string()));
    };
    const auto protonVersion = [](const fs::path& home) -> std::string {
        try {
            get_proton_version((home / "proton").string());
            return "read";
        } catch (const FatalError& error) {
            const std::string text = error.what();
            return text.substr(0, text.find(": "));
        }
    };
    const std::vector<Case> cases = {
        {"the library list", "Steam/steamapps/libraryfolders.vdf", [](const fs::path&) {},
         libraries, "[HOME/Steam]"},
        {"the library list, the legacy one taking over", "Steam/steamapps/libraryfolders.vdf",
         [](const fs::path& home) {
             writeFile(home / "Steam/SteamApps/libraryfolders.vdf",
                       "\t\"1\"\t\t\"/old/library\"\n");
         },
         libraries, "[HOME/Steam][/old/library]"},
        {"the legacy library list", "Steam/SteamApps/libraryfolders.vdf", [](const fs::path&) {},
         libraries, "[HOME/Steam]"},
        {"Proton's version", "proton/version", [](const fs::path&) {}, protonVersion,
         "Failed to read the Proton version from HOME/proton/version"},
        {"the prefix's version", "compatdata/version", {}, {}, "set up"},
        {"Proton's start script", "proton/proton", {}, {}, "set up"},
        {"the release name", "RELEASE", [](const fs::path&) {},
         [](const fs::path& home) {
             Dir dir;
             dir.scriptdir = (home / "haulnet_cli").string();
             return get_version_string(dir);
         },
         "unknown"},
    };
    ASSERT_EQ(ProtonPrefix().skippable(), "skipped") << "the prefix as made, every file readable";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The DX11 rows need the whole prefix in place before the FIFO replaces one file.
        std::optional<ProtonPrefix> prefix;
        std::optional<test::CliTestContext> plain;
        const fs::path home =
            c.run ? plain.emplace().home.path() : prefix.emplace().context.home.path();
        if (c.prepare) {
            c.prepare(home);
        }
        const fs::path fifo = home / c.fifo;
        fs::create_directories(fifo.parent_path());
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const auto outcome = test::finishedWithoutWaiting(fifo, [&] {
            std::string text = c.run ? c.run(home) : prefix->skippable();
            for (std::size_t at; (at = text.find(home.string())) != std::string::npos;) {
                text.replace(at, home.string().size(), "HOME");
            }
            return text;
        });
        if (!outcome) {
            ADD_FAILURE() << "waited on the FIFO";
            continue;
        }
        EXPECT_EQ(*outcome, c.unreadable);
    }
}

// The prefix's version line is read up to 4 KiB and Proton's script up to 4 MiB; beyond that
// neither is one, and the DX11 set-up is not skipped.
TEST(FilesTheToolReads, ProtonsVersionFilesAreReadUpToTheirBounds) {
    const std::string line = "6.3-3";
    const std::string script = "CURRENT_PREFIX_VERSION=\"6.3-3\"\n";
    struct Case {
        std::string file;
        std::string text;
        const char* outcome;
    };
    for (const Case& c : {
             Case{"compatdata/version", line + std::string(4096 - line.size(), ' ') + "\n",
                  "skipped"},
             Case{"compatdata/version", line + std::string(4097 - line.size(), ' ') + "\n",
                  "set up"},
             Case{"proton/proton", script + std::string((4u << 20) - script.size(), '#'),
                  "skipped"},
             Case{"proton/proton", script + std::string((4u << 20) + 1 - script.size(), '#'),
                  "set up"},
         }) {
        const ProtonPrefix prefix;
        writeFile(prefix.context.home.path() / c.file, c.text);
        EXPECT_EQ(prefix.skippable(), c.outcome) << c.file << " of " << c.text.size() << " bytes";
    }
}

} // namespace
} // namespace hn::cli
