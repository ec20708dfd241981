#pragma once

#include "kit/TemporaryDirectory.h"
#include "process/TerminalSession.h"

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace hn::cli::test {

// A user's terminal for the code under test: a pseudo-terminal whose slave side is the
// tool's input, with what the tool shows going to a file. The test types on the master side.
class TestTerminal {
public:
    TestTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        output_ = ::open((folder_.path() / "shown").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
                         0600);
        ::tcgetattr(slave_, &original_);
    }
    ~TestTerminal() {
        ::close(output_);
        ::close(slave_);
        ::close(master_);
    }
    TestTerminal(const TestTerminal&) = delete;
    TestTerminal& operator=(const TestTerminal&) = delete;

    UserTerminal user() const { return {slave_, output_}; }
    void type(const std::string& keys) const {
        [[maybe_unused]] const ssize_t done = ::write(master_, keys.data(), keys.size());
    }
    // Everything the tool showed so far.
    std::string shown() const {
        std::string text;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(output_, buffer, sizeof buffer, at);
            if (got <= 0) {
                return text;
            }
            text.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
    }
    // Whether the terminal's modes are those it had before the tool ran.
    bool modesRestored() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now.c_lflag == original_.c_lflag && now.c_iflag == original_.c_iflag &&
               now.c_oflag == original_.c_oflag;
    }

private:
    testkit::TemporaryDirectory folder_{"hn-terminal"};
    int master_ = -1;
    int slave_ = -1;
    int output_ = -1;
    termios original_{};
};

} // namespace hn::cli::test
