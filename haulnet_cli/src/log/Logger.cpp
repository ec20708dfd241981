#include "log/Logger.h"

#include "core/Environment.h"

#include <cerrno>

namespace hn::cli {

Logger::Logger() = default;

Logger::~Logger() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

Logger& Logger::root() {
    static Logger logger;
    return logger;
}

void Logger::create(int verbose, std::FILE* errorStream) {
    reset();
    errorStream_ = errorStream;
    level_ = verbose <= 0 ? Level::warning : verbose == 1 ? Level::info : Level::debug;
}

bool Logger::add_file_handler(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        warning("Failed to open log file " + path + ": " + osErrorText(errno));
        return false;
    }
    // Unbuffered like the streams: a line is in the file as soon as it is logged, even when
    // the tool ends abruptly.
    std::setvbuf(file, nullptr, _IONBF, 0);
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = file;
    return true;
}

void Logger::addSink(Sink sink) {
    sinks_.push_back(std::move(sink));
}

const char* Logger::levelName(Level level) {
    switch (level) {
    case Level::debug:
        return "DEBUG";
    case Level::info:
        return "INFO";
    case Level::warning:
        return "WARNING";
    case Level::error:
        return "ERROR";
    }
    return "UNKNOWN";
}

void Logger::log(Level level, std::string_view message) {
    if (!isEnabledFor(level)) {
        return;
    }
    std::string line = "** ";
    line += levelName(level);
    line += " **  ";
    line += message;
    line += '\n';
    if (errorStream_ != nullptr) {
        std::fwrite(line.data(), 1, line.size(), errorStream_);
        std::fflush(errorStream_);
    }
    if (file_ != nullptr) {
        std::fwrite(line.data(), 1, line.size(), file_);
    }
    for (const auto& sink : sinks_) {
        sink(line);
    }
}

void Logger::reset() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    sinks_.clear();
    errorStream_ = stderr;
    level_ = Level::warning;
}

} // namespace hn::cli
