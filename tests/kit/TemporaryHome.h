#pragma once

#include "kit/FakeProgram.h"
#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hn::testkit {

// A throw-away home for one test:
//   <root>/home                    home()        HOME
//   <root>/home/Documents          documents()
//   <root>/home/.local/share       dataHome()    XDG_DATA_HOME
//   <root>/home/.config            configHome()  XDG_CONFIG_HOME
//   <root>/tmp                     temp()        TMPDIR
//   <root>/bin                     binFolder()   first on PATH, for fake programs
// It leaves the test process's own environment alone unless applyToProcess() is called; then the
// previous values come back on restoreProcess() or destruction.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    std::filesystem::path root() const { return m_root.path(); }
    std::filesystem::path home() const { return root() / "home"; }
    std::filesystem::path documents() const { return home() / "Documents"; }
    std::filesystem::path dataHome() const { return home() / ".local" / "share"; }
    std::filesystem::path configHome() const { return home() / ".config"; }
    std::filesystem::path temp() const { return root() / "tmp"; }
    std::filesystem::path binFolder() const { return root() / "bin"; }

    // HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, TMPDIR and PATH (the bin folder, then the PATH the
    // test process had when this home was made).
    std::map<std::string, std::string> environment() const;
    // The test process's environment with the five above replaced: what a child started "as the
    // user of this home" should get.
    std::map<std::string, std::string> fullEnvironment() const;
    // fullEnvironment() as "NAME=value" entries, for exec-style calls.
    std::vector<std::string> environmentEntries() const;

    // Writes a fake program into the bin folder.
    FakeProgram fakeProgram(const std::string& name, FakeScript script = {}) const;

    // Not thread-safe: call it before the test starts threads that read the environment.
    void applyToProcess();
    void restoreProcess();

private:
    TemporaryDirectory m_root{"hn-home"};
    std::string m_originalPath;
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace hn::testkit
