/*
 * Puts a pinned native DLL into a Wine prefix and decides whether that work is still needed.
 * Activation goes from the verified download through a link-resolving folder check to the copy,
 * and ends with a registry override for the game's executable. The skip check tests the digest of
 * the installed copy and, with Proton, compares the versions found in the prefix's version file
 * and in the Proton script. Both versions go through the same parser, and one that cannot be read
 * makes the setup count as not skippable.
 */
#include "wine/NativeD3dCompiler.h"

#include "core/CopyOver.h"
#include "core/Environment.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "core/SmallFile.h"
#include "log/Logger.h"
#include "wine/PinnedDownload.h"
#include "wine/WineRegistry.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace hn::cli {

namespace {

namespace fs = std::filesystem;

// The number must fill the whole text: "10" passes, while "10x", an empty text and a value too
// large for int are refused.
bool readWhole(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "6.3-2" -> (6, 3): the part before the first "-", split at ".".
std::optional<std::pair<int, int>> majorMinor(std::string text) {
    text = text.substr(0, text.find('-'));
    const auto dot = text.find('.');
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    const std::string minorText = text.substr(dot + 1);
    // A second dot is refused rather than ignored, so "6.3.1" gives no version.
    if (minorText.find('.') != std::string::npos) {
        return std::nullopt;
    }
    std::pair<int, int> version;
    if (!readWhole(std::string_view(text).substr(0, dot), version.first) ||
        !readWhole(minorText, version.second)) {
        return std::nullopt;
    }
    return version;
}

// The prefix's version file holds one short line.
constexpr std::size_t maxVersionLineBytes = 4096;
// Proton's start script is some hundred kilobytes of Python.
constexpr std::size_t maxScriptBytes = 4u << 20;

// A missing or unreadable file and an overlong line both end as no version, never as an exception
// or a cut-off text.
std::optional<std::string> firstLine(const fs::path& path) {
    std::string line;
    try {
        line = readSmallFileFirstLine(path.string(), maxVersionLineBytes);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (line.size() > maxVersionLineBytes) {
        return std::nullopt;
    }
    return line;
}

// Like firstLine, but for the whole text: a script over the limit is dropped, since its last
// version line could lie beyond the cut.
std::optional<std::string> wholeFile(const fs::path& path) {
    std::string text;
    try {
        text = readSmallFile(path.string(), maxScriptBytes);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (text.size() > maxScriptBytes) {
        return std::nullopt;
    }
    return text;
}

// system32 with every link resolved, when it lies inside the bottle: a bottle whose folders
// lead elsewhere must not have the DLL written there.
fs::path system32Inside(const std::string& prefix) {
    std::error_code error;
    const fs::path bottle = fs::canonical(prefix, error);
    // When the bottle itself cannot be resolved, the second lookup is skipped so that error still
    // holds the first failure for the message below.
    const fs::path system32 =
        error ? fs::path() : fs::canonical(fs::path(prefix) / Dir::system32_inner, error);
    if (error) {
        throw FatalError("Failed to copy d3dcompiler_47.dll into " +
                         (fs::path(prefix) / Dir::system32_inner).string() + ": " +
                         osErrorText(error.value()));
    }
    // Paths are compared folder by folder, not as text, so /a/bottle2 does not count as lying
    // inside /a/bottle. Reaching bottle.end() means that every folder of the bottle's path also
    // leads the system32 path.
    const auto [end, inner] =
        std::mismatch(bottle.begin(), bottle.end(), system32.begin(), system32.end());
    if (end != bottle.end()) {
        throw FatalError("Refusing to copy d3dcompiler_47.dll into " +
                         (fs::path(prefix) / Dir::system32_inner).string() + ": it leads to " +
                         system32.string() +
                         ", outside the bottle. Repair the bottle's drive_c folder.");
    }
    return system32;
}

// With Proton the given folder is only the outer one, and the Wine prefix is its "pfx" subfolder.
std::string prefixOf(const Context& ctx) {
    const fs::path prefix =
        ctx.args.prefixdir.value_or(ctx.dir.default_prefixdir(ctx.args.gameDataKey()));
    return (ctx.args.proton ? prefix / "pfx" : prefix).string();
}

} // namespace

std::string gameExecutableName(const Args& args) {
    return args.ats ? "amtrucks.exe" : "eurotrucks2.exe";
}

std::optional<std::pair<int, int>> parsePrefixVersion(const std::string& line) {
    std::string text = line;
    // "6.10-GE-1" becomes "6.10-1", from which majorMinor reads (6, 10).
    if (const auto ge = text.find("-GE-"); ge != std::string::npos) {
        text.replace(ge, 4, "-");
    }
    // A line end left on a version without "-" would otherwise spoil its minor number: "7.0\r"
    // would be refused.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return majorMinor(text);
}

std::optional<std::pair<int, int>> parseProtonScriptVersion(const std::string& script) {
    constexpr std::string_view marker = "CURRENT_PREFIX_VERSION=\"";
    std::optional<std::string> last;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        // Only lines that begin with the marker count, so an indented or commented assignment is
        // passed over, and a later match replaces an earlier one.
        if (line.starts_with(marker)) {
            last = line.substr(marker.size());
        }
    }
    if (!last) {
        return std::nullopt;
    }
    // The text up to the closing quote is parsed: CURRENT_PREFIX_VERSION="7.0-3" gives (7, 0).
    return parsePrefixVersion(last->substr(0, last->find('"')));
}

void activate_native_d3dcompiler_47(const Context& ctx, const Environment& env,
                                    const std::string& prefix,
                                    const std::vector<std::string>& wine) {
    ensurePinnedFile(ctx, {"d3dcompiler_47.dll", ctx.file.d3dcompiler_47, ctx.url.d3dcompilerpath,
                           ctx.file.d3dcompiler_47_md5});

    const fs::path system32 = fs::path(prefix) / Dir::system32_inner;
    logDebug(format("Copying d3dcompiler_47.dll into %s", system32.c_str()));
    // The copy below writes to this resolved path, the one that was checked, while messages name
    // the path as the user knows it. The check has to come before the copy.
    const fs::path inside = system32Inside(prefix);
    try {
        copyOver(ctx.file.d3dcompiler_47, (inside / "d3dcompiler_47.dll").string());
    } catch (const std::system_error& error) {
        throw FatalError("Failed to copy d3dcompiler_47.dll into " + system32.string() + ": " +
                         osErrorText(error.code().value()));
    }

    const std::string exe = gameExecutableName(ctx.args);
    logDebug(format("Adding DLL override setting for %s", exe.c_str()));
    // The key sits under AppDefaults with the executable's name, so the override applies to that
    // game and not to other programs in the prefix. The "/f" lets reg replace an existing value
    // without asking.
    runWineCommand(wine,
                   {"reg", "add", "HKCU\\Software\\Wine\\AppDefaults\\" + exe + "\\DllOverrides",
                    "/v", "d3dcompiler_47", "/t", "REG_SZ", "/d", "native", "/f"},
                   registryEnvironment(env, prefix, ctx.args.proton), "reg");
}

bool is_d3dcompiler_setup_skippable(const Context& ctx) {
    const fs::path prefix = prefixOf(ctx);
    // The digest comes first: without the right DLL the setup is needed whatever the versions say.
    if (!hasPinnedDigest((prefix / File::d3dcompiler_47_inner).string(),
                         ctx.file.d3dcompiler_47_md5)) {
        logDebug("Native d3dcompiler_47.dll is not found");
        return false;
    }
    logDebug("Native d3dcompiler_47.dll is found");
    if (!ctx.args.proton) {
        return true;
    }
    // The version file lies beside "pfx", not inside it, so the outer folder is used here instead
    // of prefix.
    const fs::path compatData = ctx.args.prefixdir.value_or("");
    const auto versionLine = firstLine(compatData / "version");
    const auto prefixVersion = versionLine ? parsePrefixVersion(*versionLine) : std::nullopt;
    if (!prefixVersion) {
        logDebug("Failed to get Proton prefix version from version file");
        return false;
    }
    const auto script = wholeFile(fs::path(ctx.args.protondir.value_or("")) / "proton");
    const auto protonVersion = script ? parseProtonScriptVersion(*script) : std::nullopt;
    if (!protonVersion) {
        logDebug("Failed to get CURRENT_PREFIX_VERSION from proton script");
        return false;
    }
    logDebug(format("Proton:(%d, %d), Prefix:(%d, %d)", protonVersion->first, protonVersion->second,
                    prefixVersion->first, prefixVersion->second));
    // Pairs compare the major number first and then the minor one as numbers: Proton (7, 0) passes
    // for a prefix (6, 10), (6, 3) does not, and equal versions pass.
    return *protonVersion >= *prefixVersion;
}

} // namespace hn::cli
