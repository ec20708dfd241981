#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace hn::test {

// One run of a program (the test build of haulnet-cli) with its output and error streams on
// one pipe, as the launcher's console sees them. The test may signal it while it runs.
class RunningTool {
public:
    struct Finished {
        int status = -1; // the exit status, or 128 + the signal that ended it
        int signal = 0;
        std::string output;
    };

    RunningTool(const std::vector<std::string>& command,
                const std::map<std::string, std::string>& environment) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        m_output = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> entries;
        for (const auto& [name, value] : environment)
            entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
    }
    ~RunningTool() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            finish();
        }
        if (m_output >= 0)
            ::close(m_output);
    }
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    bool started() const { return m_pid > 0; }
    void signal(int number) const { ::kill(m_pid, number); }

    // Makes the output pipe as small as the system allows, so that a program whose output is
    // not read soon waits in a write: the test holds it at a line of its choosing.
    void shrinkOutputPipe() const { ::fcntl(m_output, F_SETPIPE_SZ, 4096); }

    // Reads output until it holds `text`; false when the program ended first.
    bool readUntil(const std::string& text) {
        char buffer[512];
        while (m_shown.find(text) == std::string::npos) {
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            m_shown.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Reads the output to its end and waits for the program.
    Finished finish() {
        Finished finished;
        finished.output = std::move(m_shown);
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            finished.output.append(buffer, static_cast<std::size_t>(got));
        }
        int raw = 0;
        while (::waitpid(m_pid, &raw, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        finished.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        finished.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + finished.signal;
        return finished;
    }

    // Runs `command` to its end.
    static Finished run(const std::vector<std::string>& command,
                        const std::map<std::string, std::string>& environment) {
        RunningTool tool(command, environment);
        return tool.finish();
    }

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_shown; // read by readUntil()
};

} // namespace hn::test
