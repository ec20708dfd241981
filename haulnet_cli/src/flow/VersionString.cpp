#include "flow/VersionString.h"

#include "tables/File.h"

#include <cctype>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hn::cli {
namespace {

std::string rstrip(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

// Runs git in the given checkout and returns its output; nothing when git cannot be started
// or fails. git's own error output reaches the error stream.
std::optional<std::string> gitShortHash(const std::string& checkout) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::string c = "-C", log = "log", one = "-1", fmt = "--format= (%h)", git = "git";
    char* argv[] = {git.data(), c.data(),   const_cast<char*>(checkout.c_str()),
                    log.data(), one.data(), fmt.data(),
                    nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "git", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[256];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 && output.size() < 4096) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(pipeFds[0]);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return rstrip(output);
}

} // namespace

std::optional<std::string> readFirstLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string line;
    std::getline(in, line);
    if (in.bad()) {
        return std::nullopt;
    }
    return rstrip(line);
}

std::string get_version_string(const Dir& dir) {
    const auto toolFolder = std::filesystem::path(dir.scriptdir).parent_path();
    std::string version = readFirstLine((toolFolder / "RELEASE").string()).value_or("");
    // Only the tool's own checkout may name the commit; the current folder may be any
    // repository, whose hash would be a lie.
    std::error_code ec;
    if (!version.empty() && std::filesystem::exists(toolFolder / ".git", ec)) {
        version += gitShortHash(toolFolder.string()).value_or("");
    }
    return version.empty() ? "unknown" : version;
}

bool check_libsdl2(bool isLinux) {
    if (!isLinux) {
        return true;
    }
    void* library = dlopen(std::string(File::sdl2_soname).c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    dlclose(library);
    return true;
}

} // namespace hn::cli
