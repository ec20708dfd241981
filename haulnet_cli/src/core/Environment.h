#pragma once

#include <functional>
#include <optional>
#include <string>

namespace hn::cli {

// Reads one environment variable; nothing when it is not set. Injected so that the folder
// tables and the steps that read the environment can be tested without touching the process.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The lookup over the process environment.
EnvLookup processEnvironment();

// The user's home: HOME when set and not empty, else the password database's entry.
std::string homeDirectory(const EnvLookup& env);

// The English description of an errno value ("Permission denied", "No space left on device"),
// whatever the locale: the launcher's issue classifier looks for these words.
std::string osErrorText(int errorNumber);

} // namespace hn::cli
