#pragma once

#include "process/Process.h"

#include <functional>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace hn::cli {

// The terminal the tool talks to the user through: what is typed comes from `input`, what
// the child writes goes to `output`. Tests hand in one side of their own pseudo-terminal.
struct UserTerminal {
    int input = STDIN_FILENO;
    int output = STDOUT_FILENO;

    bool isTerminal() const { return ::isatty(input) == 1; }
};

// The tool received a terminating signal while a terminal session ran. The child has been
// stopped and the user's terminal restored; the catcher cleans up and then ends the process
// with raiseAgain().
class SessionInterrupted : public std::runtime_error {
public:
    explicit SessionInterrupted(int signal);
    int signal() const { return signal_; }
    // Ends the process by the same signal, with its default action.
    [[noreturn]] void raiseAgain() const;

private:
    int signal_;
};

// Runs `options.command` in a new pseudo-terminal, interactively: while it runs the user's
// terminal is in raw mode, every typed byte goes to the child unseen by anyone else, and the
// child's output, read in pieces of up to 1024 bytes, is copied to the user's terminal and
// handed to `onOutput`. The user's terminal modes are restored on every way out.
//
// Returns the child's exit status (128 + the signal that ended it). Throws ProcessStartError
// when it cannot be started and SessionInterrupted on SIGINT, SIGTERM, SIGHUP or SIGQUIT.
int runInTerminal(ProcessOptions options, const UserTerminal& terminal,
                  const std::function<void(std::string_view piece)>& onOutput);

} // namespace hn::cli
