/*
 * Settles per-game settings from the command line, the game's section of the INI file or a
 * built-in default, writes them back into the shared Args and logs their source. The constructor
 * reads the file and settles the log file, so args.game must be set before it runs; parse_settings
 * does the rest. Errors of the INI reader leave here as ConfigError. parse_settings is good for
 * one run: a second would add the extra programs again and take the values written back for
 * command line options.
 */
#include "config/ConfigFile.h"

#include "args/ArgChecks.h"
#include "core/Format.h"
#include "log/Logger.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace hn::cli {
namespace {

// A string literal would pick this overload, because pointer to bool is a standard conversion and
// beats building a std::string; pass a std::string to get the text itself.
const char* shown(bool value) {
    return value ? "True" : "False";
}
std::string shown(const std::string& value) {
    return value.empty() ? "<empty>" : value;
}

// The size test must come first: with a shorter text the unsigned subtraction would wrap and
// substr would throw.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The ending alone decides, so a new key with either ending also gets the path handling of
// decideText.
bool isPathKey(std::string_view key) {
    return endsWith(key, "-directory") || endsWith(key, "-file");
}

// "wait" of an extra program: whole seconds; anything else counts as 0.
long long waitSeconds(const std::optional<std::string>& text) {
    if (!text) {
        return 0;
    }
    std::string value = *text;
    // from_chars accepts a minus but no plus, so "+5" must lose its sign to count as 5.
    if (!value.empty() && value.front() == '+') {
        value.erase(0, 1);
    }
    long long seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
        return 0;
    }
    return seconds;
}

std::size_t dots(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '.'));
}

// Gives lines such as "Game options: -nointro -64bit (Default)".
void logDecided(const char* logName, const std::string& value, ConfigSource source) {
    logInfo(format("%s: %s (%s)", logName, value.c_str(), configSourceText(source)));
}

} // namespace

const char* configSourceText(ConfigSource source) {
    switch (source) {
    case ConfigSource::OPTION:
        return "Command line option";
    case ConfigSource::FILE:
        return "Configuration file";
    case ConfigSource::DEFAULT:
        return "Default";
    }
    // Reached only by a value outside the enumerators; without it control could run off the end of
    // a non-void function.
    return "Default";
}

std::string ConfigFile::format_error(const std::string& name, const std::string& error) {
    return "  Name: " + name + "\n  Error: " + error;
}

ConfigFile::ConfigFile(Context& context, const std::string& configfile) : context_(context) {
    try {
        ini_ = IniFile::read(configfile);
    } catch (const IniError& error) {
        throw ConfigError(error.what());
    }
    // A copy: the log file is ours to keep, not a setting of Args. An empty -l is given like
    // any other value, so it means no log file even when the file names one.
    std::optional<std::string> logfile = context_.args.logfile;
    logfile_ = decideText(logfile, "log-file", "", "Log file");
}

// Nothing means the section or key is absent, while a key set to nothing gives an empty string;
// decideText relies on the difference.
std::optional<std::string> ConfigFile::fileText(const std::string& section, const char* key) const {
    try {
        return ini_.get(section, key);
    } catch (const IniError& error) {
        throw ConfigError(format_error(key, error.what()));
    }
}

std::optional<bool> ConfigFile::fileBoolean(const std::string& section, const char* key) const {
    if (!ini_.hasOption(section, key)) {
        return std::nullopt;
    }
    // hasOption has found the key, so get returns a value to dereference. The catch is for
    // std::exception because get throws IniError but toBoolean throws std::invalid_argument.
    try {
        return IniFile::toBoolean(*ini_.get(section, key));
    } catch (const std::exception& error) {
        throw ConfigError(format_error(key, error.what()));
    }
}

// For a path key the value must not be empty, since its first character is read; decideText drops
// empty paths beforehand.
std::string ConfigFile::fromDataFolder(const std::string& key, const std::string& value) const {
    if (!isPathKey(key) || value.front() == '/') {
        return value;
    }
    return (std::filesystem::path(context_.dir.haulnet_cli_data) / value).string();
}

// A command line value is taken as it stands, even when empty or a relative path; only values of
// the file are placed under the data folder. An empty "game-options" in the file is a real value
// and replaces the default.
std::string ConfigFile::decideText(std::optional<std::string>& field, const char* key,
                                   const std::string& fallback, const char* logName) {
    ConfigSource source = ConfigSource::DEFAULT;
    std::string value = fallback;
    if (field) {
        source = ConfigSource::OPTION;
        value = *field;
    } else {
        const std::optional<std::string> fromFile = fileText(context_.args.game, key);
        // An empty path in the file is "not set": it must not become the data folder itself.
        if (fromFile && !(fromFile->empty() && isPathKey(key))) {
            source = ConfigSource::FILE;
            value = fromFile->empty() ? *fromFile : fromDataFolder(key, *fromFile);
        }
    }
    field = value;
    logDecided(logName, shown(value), source);
    return value;
}

bool ConfigFile::decideBool(std::optional<bool>& field, const char* key, const char* logName) {
    ConfigSource source = ConfigSource::DEFAULT;
    bool value = false;
    if (field) {
        source = ConfigSource::OPTION;
        value = *field;
    } else if (const auto fromFile = fileBoolean(context_.args.game, key)) {
        source = ConfigSource::FILE;
        value = *fromFile;
    }
    field = value;
    logDecided(logName, shown(value), source);
    return value;
}

void ConfigFile::collectThirdParty(int& wantRichPresence) {
    // The closing dot keeps a game whose name merely begins with this one from matching.
    const std::string own = "thirdparty." + context_.args.game + ".";
    for (const auto& section : ini_.sections()) {
        const std::string& name = section.name;
        if (name.rfind("thirdparty.", 0) != 0 || !ini_.hasOption(name, "executable")) {
            continue;
        }
        // Two dots tie a section to one game: for game "g1", "thirdparty.g2.tool" is skipped,
        // while "thirdparty.g1.tool" and the one-dot "thirdparty.tool" are kept.
        if (dots(name) == 2 && name.rfind(own, 0) != 0) {
            continue; // another game's program
        }
        try {
            // The longest wait wins: 5 and 12 give 12. The start value of 0 also keeps a negative
            // wait from having an effect.
            thirdparty_wait_ = std::max(thirdparty_wait_, waitSeconds(ini_.get(name, "wait")));
            const std::string executable = *ini_.get(name, "executable");
            thirdparty_executables_.push_back(
                executable.rfind('/', 0) == 0 || is_dos_style_abspath(executable)
                    ? executable
                    : (std::filesystem::path(context_.dir.haulnet_cli_data) / executable).string());
        } catch (const IniError& error) {
            throw ConfigError(format_error("executable", error.what()));
        }
        if (fileBoolean(name, "wants-rich-presence").value_or(false)) {
            ++wantRichPresence;
        }
    }
}

// Needs the final count from collectThirdParty. The file's "without-rich-presence" turns the
// bridge off even if programs want it; otherwise a single-player game keeps it only when at least
// one does.
void ConfigFile::decideDiscordBridge(int wantRichPresence) {
    Args& args = context_.args;
    if (args.without_wine_discord_ipc_bridge) {
        return;
    }
    const bool off = fileBoolean(args.game, "without-rich-presence").value_or(false);
    if (off || (args.singleplayer && wantRichPresence == 0)) {
        args.without_wine_discord_ipc_bridge = true;
        logDebug("Disabling Rich Presence because the game is singleplayer and no third-party "
                  "programs want it");
    }
}

void ConfigFile::decideRenderingBackend() {
    Args& args = context_.args;
    ConfigSource source = ConfigSource::OPTION;
    // "auto" stands for not given here, as this field is no optional. The comparison with the
    // file's value is exact, so "GL" or "auto" there is an error.
    if (args.rendering_backend == "auto") {
        const auto value = fileText(args.game, "rendering-backend");
        if (value) {
            if (*value != "dx11" && *value != "gl") {
                throw ConfigError(format_error("rendering-backend",
                                               "Invalid value \"" + *value +
                                                   "\" (Valid values are \"dx11\" or \"gl\")"));
            }
            source = ConfigSource::FILE;
            args.rendering_backend = *value;
        } else {
            source = ConfigSource::DEFAULT;
            args.rendering_backend = "gl";
        }
    }
    logInfo(format("Rendering backend: %s (%s)", args.rendering_backend.c_str(),
                    configSourceText(source)));
}

void ConfigFile::parse_settings() {
    Args& args = context_.args;
    const Dir& dir = context_.dir;
    // This key only selects the default folders; the section of the file is looked up by
    // args.game.
    const std::string key(args.gameDataKey());

    int wantRichPresence = 0;
    collectThirdParty(wantRichPresence);

    decideText(args.gamedir, "game-directory", dir.default_gamedir(key), "Game directory");
    decideText(args.prefixdir, "prefix-directory", dir.default_prefixdir(key), "Prefix directory");
    decideText(args.game_options, "game-options", "-nointro -64bit", "Game options");
    decideText(args.moddir, "haulnet-directory", dir.default_moddir, "Haulnet MOD directory");
    decideBool(args.disable_steamruntime, "disable-steamruntime",
               "Whether to disable Steam Runtime");
    // Must follow the decision on disable-steamruntime: it overrides even a "no" there, and
    // setting the field earlier would make decideBool log it as a command line option.
    if (decideBool(args.flatpak_steam, "flatpak-steam",
                   "Whether to use Flatpak version of Steam")) {
        logInfo("Disabling Steam Runtime for Flatpak");
        args.disable_steamruntime = true;
    }
    decideBool(args.disable_proton_overlay, "disable-proton-overlay",
               "Whether to disable Steam Overlay");
    // Without Proton these two fields stay as the command line left them, and nothing is logged
    // for them.
    if (args.proton) {
        decideText(args.protondir, "proton-directory", dir.default_protondir, "Proton directory");
        decideText(args.steamruntimedir, "steamruntime-directory", dir.default_steamruntimedir,
                   "Steam Runtime directory");
    }

    decideDiscordBridge(wantRichPresence);
    decideBool(args.do_not_backup_libraryfolders_vdf, "do-not-backup-libraryfolders-vdf",
               "Whether to not back up the Steam library folders file before logging in with "
               "SteamCMD");
    decideRenderingBackend();
}

} // namespace hn::cli
