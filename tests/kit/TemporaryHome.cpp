/*
 * Lays out a home folder tree and builds the environment that points programs at it. The five
 * overriding variables come from environment(); the full map, the exec-style entries and the
 * change to the test's own process all build on it. Values replaced in the process are kept in
 * m_saved, which restoreProcess() writes back and empties.
 */
#include "kit/TemporaryHome.h"

#include <stdlib.h>
#include <unistd.h>

extern char** environ;

namespace hn::testkit {

TemporaryHome::TemporaryHome() {
    for (const auto& folder : {documents(), dataHome(), configHome(), temp(), binFolder()}) {
        std::filesystem::create_directories(folder);
    }
    const char* path = std::getenv("PATH");
    // Taken once here, so a later applyToProcess() doesn't put the bin folder on the PATH twice.
    // The fallback also covers an empty PATH, which would leave an empty entry after the colon,
    // and that means the current directory.
    m_originalPath = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
}

TemporaryHome::~TemporaryHome() {
    restoreProcess();
}

std::map<std::string, std::string> TemporaryHome::environment() const {
    return {
        {"HOME", home().string()},
        {"XDG_DATA_HOME", dataHome().string()},
        {"XDG_CONFIG_HOME", configHome().string()},
        {"TMPDIR", temp().string()},
        {"PATH", binFolder().string() + ":" + m_originalPath},
    };
}

std::map<std::string, std::string> TemporaryHome::fullEnvironment() const {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    for (const auto& [name, value] : environment()) {
        variables[name] = value;
    }
    return variables;
}

std::vector<std::string> TemporaryHome::environmentEntries() const {
    std::vector<std::string> entries;
    for (const auto& [name, value] : fullEnvironment()) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

FakeProgram TemporaryHome::fakeProgram(const std::string& name, FakeScript script) const {
    return FakeProgram::write(binFolder(), name, std::move(script));
}

void TemporaryHome::applyToProcess() {
    for (const auto& [name, value] : environment()) {
        // Only the first call records a value; a second one would otherwise save this home's own
        // settings as the originals. An unset variable is kept as nullopt, so that it is unset
        // again and not left empty.
        if (!m_saved.contains(name)) {
            const char* previous = std::getenv(name.c_str());
            m_saved[name] =
                previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

void TemporaryHome::restoreProcess() {
    for (const auto& [name, value] : m_saved) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    m_saved.clear();
}

} // namespace hn::testkit
