#include "log/Logger.h"

#include "core/Environment.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Close-on-exec, so Wine and the game do not inherit a descriptor that writes into the
    // log; readable by the user alone, since the log names the user's folders.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (file == nullptr) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        warning("Failed to open log file " + path + ": " + osErrorText(error));
        return false;
    }
    ::fchmod(fd, 0600); // an older log may have been readable by others; a failure keeps it so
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
