#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hn::cli {

// A child's whole environment, name to value.
using Environment = std::map<std::string, std::string>;

// The environment of this process, as a child would inherit it.
Environment currentEnvironment();

// The value of `name` in `env`, else `fallback`.
std::string environmentValue(const Environment& env, const std::string& name,
                             const std::string& fallback);

// Where a child's output goes. Output nobody reads is sent to the null device, never into a
// pipe: a full pipe would stop the child (the game) dead.
enum class ChildOutput { inherit, discard, pipe };
enum class ChildErrors { inherit, discard, toOutput };

struct ProcessOptions {
    // The program and its arguments; a program name without "/" is looked up in the PATH of
    // `environment` (of this process when none is given).
    std::vector<std::string> command;
    std::optional<Environment> environment;
    ChildOutput output = ChildOutput::inherit;
    ChildErrors errors = ChildErrors::inherit;
    // The path of a pseudo-terminal's slave side: the child leads a new session with it as
    // its controlling terminal, standard input, output and errors (`output` and `errors` are
    // then not used).
    std::string terminal{};
};

// A program that could not be started; what() is the system's own wording followed by the
// program, such as "No such file or directory: wine".
class ProcessStartError : public std::runtime_error {
public:
    ProcessStartError(const std::string& message, int error)
        : std::runtime_error(message), error_(error) {}
    int error() const { return error_; }

private:
    int error_;
};

// A child started with posix_spawn. Destroying a Process does not stop or wait for it.
class Process {
public:
    // Throws ProcessStartError when the program cannot be found or started.
    static Process start(const ProcessOptions& options);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t pid() const { return pid_; }

    // The next line of piped output with its line feed (the last one may lack it); nothing
    // once the child has closed its output.
    std::optional<std::string> readLine();
    // Everything the child writes until it closes its output.
    std::string readAll();

    // Waits for the end: the exit status, or 128 + the signal that ended it.
    int wait();
    // Whether it still runs (reaps it when it has ended).
    bool running();
    // Ends it forcefully (SIGKILL); harmless when it has ended already.
    void kill();

private:
    Process(pid_t pid, int outputFd) : pid_(pid), outputFd_(outputFd) {}
    bool fillBuffer();

    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::optional<int> status_;
    std::string buffer_;
};

// Runs a command to its end: its exit status and, with piped output, what it wrote.
struct ProcessResult {
    int status = 0;
    std::string output;
};
ProcessResult runProcess(const ProcessOptions& options);

} // namespace hn::cli
