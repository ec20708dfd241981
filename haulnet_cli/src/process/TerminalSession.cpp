/*
 * Runs a child inside a new pseudo-terminal and relays bytes between it and the user's terminal
 * until the child's side closes. One poll loop watches the master, a signal pipe and the user's
 * input. Signals reach that loop through a handler that writes the signal number to the pipe held
 * in a file-wide variable, so only one session may run at a time. Guard objects hold the signal
 * actions, the terminal modes and the master descriptor, and their destructors undo them when the
 * loop returns or throws.
 */
#include "process/TerminalSession.h"

#include "core/Environment.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace hn::cli {
namespace {

constexpr std::size_t pieceSize = 1024;
constexpr std::array<int, 4> stopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

int signalPipeWrite = -1;

extern "C" void noteSignal(int signal) {
    // The handler can interrupt code between a failed call and its look at errno, so the value is
    // put back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipeWrite, &byte, 1);
    errno = saved;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The master side of a new pseudo-terminal, sized like the user's terminal.
struct PseudoTerminal {
    FileDescriptor master;
    std::string slavePath;

    static PseudoTerminal open(int sizedLike) {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            throw ProcessStartError(osErrorText(errno) + ": pseudo-terminal", errno);
        }
        // From here the master has an owner, so the throw below closes it.
        PseudoTerminal pty{FileDescriptor(fd), {}};
        const char* name = ::ptsname(fd);
        if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || name == nullptr) {
            throw ProcessStartError(osErrorText(errno) + ": pseudo-terminal", errno);
        }
        pty.slavePath = name;
        winsize size{};
        // When sizedLike is no terminal the size query fails and the new terminal keeps its
        // default size.
        if (::ioctl(sizedLike, TIOCGWINSZ, &size) == 0) {
            ::ioctl(fd, TIOCSWINSZ, &size);
        }
        return pty;
    }
};

// Raw mode on the user's terminal for as long as it lives.
class RawMode {
public:
    explicit RawMode(int fd) : fd_(fd) {
        // Without a terminal on fd_ the query fails, active_ stays false and the modes are left
        // alone at both ends.
        active_ = ::tcgetattr(fd_, &saved_) == 0;
        if (active_) {
            termios raw = saved_;
            ::cfmakeraw(&raw);
            ::tcsetattr(fd_, TCSADRAIN, &raw);
        }
    }
    ~RawMode() {
        if (active_) {
            ::tcsetattr(fd_, TCSADRAIN, &saved_);
        }
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

// The stop signals are noted on a pipe while it lives; their previous actions come back after.
class SignalWatch {
public:
    SignalWatch() {
        std::array<int, 2> ends{-1, -1};
        // Non-blocking on both ends: the handler cannot hang on a full pipe, and received()
        // returns 0 instead of waiting on an empty one.
        if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            throw ProcessStartError(osErrorText(errno) + ": signal pipe", errno);
        }
        read_ = ends[0];
        write_ = ends[1];
        // Set before the handlers go in and cleared after they are gone, so noteSignal finds an
        // open pipe.
        signalPipeWrite = write_;
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < stopSignals.size(); ++i) {
            ::sigaction(stopSignals[i], &action, &previous_[i]);
        }
    }
    ~SignalWatch() {
        for (std::size_t i = 0; i < stopSignals.size(); ++i) {
            ::sigaction(stopSignals[i], &previous_[i], nullptr);
        }
        signalPipeWrite = -1;
        ::close(read_);
        ::close(write_);
    }
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int fd() const { return read_; }
    int received() const {
        unsigned char byte = 0;
        return ::read(read_, &byte, 1) == 1 ? byte : 0;
    }

private:
    int read_ = -1;
    int write_ = -1;
    std::array<struct sigaction, stopSignals.size()> previous_{};
};

// A write may take only part of the data, so the rest is sent in turn: of 1024 bytes with 600
// taken, 424 remain.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// Ends the child and its session: hang-up first, as a closed terminal would, then for sure.
void stopChild(Process& child) {
    ::kill(-child.pid(), SIGHUP);
    ::kill(child.pid(), SIGHUP);
    // Up to 20 checks 50 ms apart give the child about one second to leave. The group gets SIGKILL
    // even when the child has gone, to end members that ignored the hang-up.
    for (int i = 0; i < 20 && child.running(); ++i) {
        ::usleep(50000);
    }
    ::kill(-child.pid(), SIGKILL);
    child.kill();
    child.wait();
}

} // namespace

SessionInterrupted::SessionInterrupted(int signal)
    : std::runtime_error("interrupted by signal " + std::to_string(signal)), signal_(signal) {}

void SessionInterrupted::raiseAgain() const {
    // The default action comes back first so that raise ends the process. _Exit is reached only if
    // it does not, and SIGINT (2) would then give 130.
    std::signal(signal_, SIG_DFL);
    std::raise(signal_);
    std::_Exit(128 + signal_);
}

int runInTerminal(ProcessOptions options, const UserTerminal& terminal,
                  const std::function<void(std::string_view piece)>& onOutput) {
    // The watch starts before the child, so a signal arriving during the start is noted and
    // handled by the loop. Raw mode comes last: a failed start leaves the user's terminal
    // untouched.
    SignalWatch signals;
    PseudoTerminal pty = PseudoTerminal::open(terminal.input);
    options.terminal = pty.slavePath;
    Process child = Process::start(options);
    RawMode raw(terminal.input);

    bool inputOpen = true;
    char piece[pieceSize];
    for (;;) {
        // poll skips a negative descriptor, so closed input no longer wakes the loop while output
        // is still relayed.
        std::array<pollfd, 3> watched = {pollfd{pty.master.get(), POLLIN, 0},
                                         pollfd{signals.fd(), POLLIN, 0},
                                         pollfd{inputOpen ? terminal.input : -1, POLLIN, 0}};
        const int ready = ::poll(watched.data(), watched.size(), 200);
        // After EINTR the revents are still 0, so this pass does nothing and the next poll finds
        // the byte on the signal pipe.
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (watched[1].revents & POLLIN) {
            if (const int signal = signals.received(); signal != 0) {
                stopChild(child);
                throw SessionInterrupted(signal);
            }
        }
        if (watched[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(terminal.input, piece, sizeof piece);
            if (got > 0) {
                writeAll(pty.master.get(), piece, static_cast<std::size_t>(got));
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                inputOpen = false;
            }
        }
        // Hang-up is handled like data, since the last output can still wait in the terminal; the
        // loop ends when the read itself gives nothing more.
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(pty.master.get(), piece, sizeof piece);
            if (got > 0) {
                writeAll(terminal.output, piece, static_cast<std::size_t>(got));
                onOutput(std::string_view(piece, static_cast<std::size_t>(got)));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            break; // every holder of the terminal has closed it (EIO)
        }
        if (ready == 0 && !child.running()) {
            // Ended, with nothing left to read, while something it started keeps the terminal.
            break;
        }
    }
    return child.wait();
}

} // namespace hn::cli
