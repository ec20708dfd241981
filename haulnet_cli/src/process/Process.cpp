/*
 * Launches child programs with posix_spawn, collects their piped output and reaps them. Starting
 * resolves the program name first, then builds the file actions, arguments and environment, and
 * hands the pid and the read end of a pipe to a Process. The reading methods share a buffer: raw
 * chunks are appended to it, and lines or the whole rest are taken from it. The waiting methods
 * share the stored status, since a child can be reaped only once and its result has to be
 * remembered.
 */
#include "process/Process.h"

#include "core/Environment.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace hn::cli {

namespace {

// The status of an ended child: its exit status, or 128 + the signal that ended it.
int endStatus(int raw) {
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

ProcessStartError startFailure(int error, const std::string& program) {
    return ProcessStartError(osErrorText(error) + ": " + program, error);
}

// Directories usually carry the execute bit too, so the regular-file test keeps a folder named
// like the program from being picked.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// A program name is looked up in the child's PATH, the way a shell started with that
// environment would find it.
std::string resolveProgram(const std::string& program, const std::optional<Environment>& env) {
    // A name with a slash is taken as a path and not checked here; a bad one fails in posix_spawn.
    if (program.find('/') != std::string::npos) {
        return program;
    }
    // Serves when the environment concerned has no PATH; a given environment without one does not
    // fall back on the tool's own.
    std::string searchPath = "/usr/bin:/bin";
    if (env) {
        if (const auto found = env->find("PATH"); found != env->end()) {
            searchPath = found->second;
        }
    } else if (const char* path = std::getenv("PATH"); path != nullptr) {
        searchPath = path;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = searchPath.find(':', start);
        // For the last entry colon is npos, and npos - start still reaches past the end, so substr
        // takes the rest. An empty entry means the current folder: "/usr/bin::/bin" tries
        // "/usr/bin", "." and "/bin".
        std::string folder = searchPath.substr(start, colon - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
        if (colon == std::string::npos) {
            throw startFailure(ENOENT, program);
        }
        start = colon + 1;
    }
}

// Owns what posix_spawn needs for one start, freed on every way out.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};

    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // The child starts with default signal handling and nothing blocked, whatever the
        // tool itself ignores.
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

Environment currentEnvironment() {
    Environment env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos && equals > 0) {
            env.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return env;
}

std::string environmentValue(const Environment& env, const std::string& name,
                             const std::string& fallback) {
    const auto found = env.find(name);
    return found == env.end() ? fallback : found->second;
}

Process Process::start(const ProcessOptions& options) {
    if (options.command.empty()) {
        throw std::invalid_argument("Process::start needs a program");
    }
    // Looked up before the pipe exists, so a program that is not found leaves no descriptors to
    // close. The resolved path is executed, while argv[0] keeps the word the caller gave.
    const std::string program = resolveProgram(options.command.front(), options.environment);

    std::array<int, 2> pipeEnds{-1, -1};
    // Close-on-exec keeps both ends out of started programs; the dup2 action below makes a copy
    // without that flag, and the child keeps only that one.
    if (options.output == ChildOutput::pipe && ::pipe2(pipeEnds.data(), O_CLOEXEC) != 0) {
        throw startFailure(errno, options.command.front());
    }
    SpawnSetup setup;
    if (!options.terminal.empty()) {
        // Opened by the leader of a new session, the terminal becomes its controlling one.
        short flags = 0;
        // The flags are read back and extended, because setflags replaces the whole set and would
        // drop the signal resets made by SpawnSetup.
        posix_spawnattr_getflags(&setup.attributes, &flags);
        posix_spawnattr_setflags(&setup.attributes, static_cast<short>(flags | POSIX_SPAWN_SETSID));
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, options.terminal.c_str(),
                                         O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDERR_FILENO);
    } else if (options.output == ChildOutput::pipe) {
        posix_spawn_file_actions_adddup2(&setup.actions, pipeEnds[1], STDOUT_FILENO);
    } else if (options.output == ChildOutput::discard) {
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (!options.terminal.empty()) {
        // Set up above.
    } else if (options.errors == ChildErrors::toOutput) {
        // File actions run in the order added, so standard output already points at its final
        // target when errors are copied from it.
        posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    } else if (options.errors == ChildErrors::discard) {
        posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    std::vector<char*> argv;
    for (const auto& word : options.command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> envTexts;
    std::vector<char*> envp;
    if (options.environment) {
        for (const auto& [name, value] : *options.environment) {
            envTexts.push_back(name + "=" + value);
        }
        // Pointers are taken only when envTexts has stopped growing: a reallocation would move the
        // strings and leave earlier pointers dangling.
        for (auto& text : envTexts) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
    }

    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                    argv.data(), options.environment ? envp.data() : environ);
    // The parent must drop its write end, or read would never report the end of output after the
    // child has exited.
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    if (error != 0) {
        if (pipeEnds[0] >= 0) {
            ::close(pipeEnds[0]);
        }
        throw startFailure(error, options.command.front());
    }
    return Process(pid, pipeEnds[0]);
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), outputFd_(other.outputFd_), status_(other.status_),
      buffer_(std::move(other.buffer_)) {
    // With pid -1 and no descriptor the source closes nothing, and its wait() returns at once.
    other.pid_ = -1;
    other.outputFd_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (outputFd_ >= 0) {
            ::close(outputFd_);
        }
        pid_ = other.pid_;
        outputFd_ = other.outputFd_;
        status_ = other.status_;
        buffer_ = std::move(other.buffer_);
        other.pid_ = -1;
        other.outputFd_ = -1;
    }
    return *this;
}

Process::~Process() {
    if (outputFd_ >= 0) {
        ::close(outputFd_);
    }
}

// Blocks until some output arrives and adds up to 8192 bytes to the buffer. False means end of
// output or a read error; the descriptor is closed then, so later calls return false at once.
bool Process::fillBuffer() {
    if (outputFd_ < 0) {
        return false;
    }
    char chunk[8192];
    for (;;) {
        const ssize_t got = ::read(outputFd_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ::close(outputFd_);
            outputFd_ = -1;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

std::optional<std::string> Process::readLine() {
    for (;;) {
        // The buffer is searched before reading, since one chunk may hold several lines: "a\nb\nc"
        // yields "a\n" and "b\n" straight away, and "c" once the output has ended.
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end + 1);
            buffer_.erase(0, end + 1);
            return line;
        }
        if (!fillBuffer()) {
            if (buffer_.empty()) {
                return std::nullopt;
            }
            return std::exchange(buffer_, {});
        }
    }
}

std::string Process::readAll() {
    while (fillBuffer()) {
    }
    return std::exchange(buffer_, {});
}

int Process::wait() {
    // A known status skips waitpid, so repeated calls return the same value. A Process without a
    // child yields 127.
    while (!status_ && pid_ > 0) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, 0);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done < 0) {
            status_ = 127; // not our child any more: nothing left to learn
            break;
        }
        status_ = endStatus(raw);
    }
    return status_.value_or(127);
}

bool Process::running() {
    if (status_ || pid_ <= 0) {
        return false;
    }
    int raw = 0;
    const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == 0) {
        return true;
    }
    status_ = done < 0 ? 127 : endStatus(raw);
    return false;
}

void Process::kill() {
    // running() reaps a child that has already ended, so the signal cannot hit an unrelated
    // process that got the same pid.
    if (running()) {
        ::kill(pid_, SIGKILL);
    }
}

ProcessResult runProcess(const ProcessOptions& options) {
    Process process = Process::start(options);
    ProcessResult result;
    if (options.output == ChildOutput::pipe) {
        // Read to the end before waiting: a child blocked on a full pipe would never exit, and
        // wait() would never return.
        result.output = process.readAll();
    }
    result.status = process.wait();
    return result;
}

} // namespace hn::cli
