#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hn::cli {

// The one log of the process. Every line is "** LEVEL **  message"; a message of several
// lines carries the prefix on its first line only. Lines go to the error stream and, once
// add_file_handler has been called with a path, to that file too. Output of child programs
// and progress lines are not log lines: they are written to the output stream directly.
class Logger {
public:
    enum class Level { debug = 10, info = 20, warning = 30, error = 40 };

    // A destination of finished lines (each ends with a line break).
    using Sink = std::function<void(std::string_view line)>;

    // The process-wide log. Until create() runs it writes warnings and errors to stderr.
    static Logger& root();

    // Sets the level from the counted "-v" (none: warnings, 1: info, 2 or more: debug) and
    // replaces the handlers by the error stream alone.
    void create(int verbose, std::FILE* errorStream = stderr);

    // Adds the log file, created or truncated now. An empty path adds nothing. Returns false
    // (and logs a warning) when the file cannot be opened.
    bool add_file_handler(const std::string& path);

    // Tests capture the log through an extra sink.
    void addSink(Sink sink);
    void setLevel(Level level) { level_ = level; }
    Level level() const { return level_; }
    bool isEnabledFor(Level level) const { return level >= level_; }

    void log(Level level, std::string_view message);
    void debug(std::string_view message) { log(Level::debug, message); }
    void info(std::string_view message) { log(Level::info, message); }
    void warning(std::string_view message) { log(Level::warning, message); }
    void error(std::string_view message) { log(Level::error, message); }

    // Closes the log file and drops every handler but stderr.
    void reset();

    static const char* levelName(Level level);

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Level level_ = Level::warning;
    std::FILE* errorStream_ = stderr;
    std::FILE* file_ = nullptr;
    std::vector<Sink> sinks_;
};

// Shorthands for the root log.
inline void logDebug(std::string_view message) {
    Logger::root().debug(message);
}
inline void logInfo(std::string_view message) {
    Logger::root().info(message);
}
inline void logWarning(std::string_view message) {
    Logger::root().warning(message);
}
inline void logError(std::string_view message) {
    Logger::root().error(message);
}

} // namespace hn::cli
