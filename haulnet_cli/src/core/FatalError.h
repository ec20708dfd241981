#pragma once

#include <stdexcept>
#include <string>

namespace hn::cli {

// A failure the tool reports and ends on: main writes the message and a line break to the
// error stream and exits with status 1. Throw it from any step; nothing after the throw runs.
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

// A malformed command line: main writes the usage line and "haulnet-cli: error: " + the
// message to the error stream and exits with status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace hn::cli
