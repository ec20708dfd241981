#pragma once

#include "config/IniFile.h"
#include "core/Context.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hn::cli {

// A configuration error: the program flow ends with "Invalid configuration found in " + the
// file's path + ":", a line break and what().
class ConfigError : public std::runtime_error {
public:
    explicit ConfigError(const std::string& message) : std::runtime_error(message) {}
};

// Where a decided value came from, with its text in the log.
enum class ConfigSource { OPTION, FILE, DEFAULT };
const char* configSourceText(ConfigSource source);

// The optional INI file haulnet-cli.conf: per-game settings that fill what the command line
// left "not given", and extra programs to run beside the game. A missing or unreadable file
// is the same as an empty one. Precedence: command line, game section, built-in default.
class ConfigFile {
public:
    // Reads the file and decides the log file at once (logging its line). Throws ConfigError.
    ConfigFile(Context& context, const std::string& configfile);

    // Collects the extra programs and fills the settings of Args. Throws ConfigError.
    void parse_settings();

    const std::string& logfile() const { return logfile_; }
    const std::vector<std::string>& thirdparty_executables() const {
        return thirdparty_executables_;
    }
    long long thirdparty_wait() const { return thirdparty_wait_; }

    // "  Name: " + name, a line break, "  Error: " + error.
    static std::string format_error(const std::string& name, const std::string& error);

private:
    // A value of the file, interpolated; nothing when not set. A bad value throws ConfigError.
    std::optional<std::string> fileText(const std::string& section, const char* key) const;
    std::optional<bool> fileBoolean(const std::string& section, const char* key) const;
    std::string decideText(std::optional<std::string>& field, const char* key,
                           const std::string& fallback, const char* logName);
    bool decideBool(std::optional<bool>& field, const char* key, const char* logName);
    std::string fromDataFolder(const std::string& key, const std::string& value) const;
    void collectThirdParty(int& wantRichPresence);
    void decideDiscordBridge(int wantRichPresence);
    void decideRenderingBackend();

    Context& context_;
    IniFile ini_;
    std::string logfile_;
    std::vector<std::string> thirdparty_executables_;
    long long thirdparty_wait_ = 0;
};

} // namespace hn::cli
