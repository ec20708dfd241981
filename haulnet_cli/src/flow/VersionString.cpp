#include "flow/VersionString.h"

#include "core/SmallFile.h"
#include "process/Process.h"
#include "tables/File.h"

#include <cctype>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace hn::cli {
namespace {

// A release name or a version is a few words; a longer first line is no such text.
constexpr std::size_t maxFirstLineBytes = 4096;

std::string rstrip(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

// The commit of the given checkout as " (<short hash>)"; nothing when git cannot be started or
// fails. git's own error output reaches the error stream.
std::optional<std::string> gitShortHash(const std::string& checkout) {
    ProcessResult result;
    try {
        result = runProcess({{"git", "-C", checkout, "log", "-1", "--format= (%h)"},
                             std::nullopt,
                             ChildOutput::pipe,
                             ChildErrors::inherit});
    } catch (const ProcessStartError&) {
        return std::nullopt;
    }
    if (result.status != 0) {
        return std::nullopt;
    }
    return rstrip(result.output);
}

} // namespace

std::optional<std::string> readFirstLine(const std::string& path) {
    std::string line;
    try {
        line = readSmallFileFirstLine(path, maxFirstLineBytes);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (line.size() > maxFirstLineBytes) {
        return std::nullopt;
    }
    return rstrip(line);
}

std::string get_version_string(const Dir& dir) {
    const auto toolFolder = std::filesystem::path(dir.scriptdir).parent_path();
    std::string version = readFirstLine((toolFolder / "RELEASE").string()).value_or("");
    // Only the tool's own checkout may name the commit; the current folder may be any
    // repository, whose hash would be a lie.
    std::error_code ec;
    if (!version.empty() && std::filesystem::exists(toolFolder / ".git", ec)) {
        version += gitShortHash(toolFolder.string()).value_or("");
    }
    return version.empty() ? "unknown" : version;
}

bool check_libsdl2(bool isLinux) {
    if (!isLinux) {
        return true;
    }
    void* library = dlopen(std::string(File::sdl2_soname).c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    dlclose(library);
    return true;
}

} // namespace hn::cli
