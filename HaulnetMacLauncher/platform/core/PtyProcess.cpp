#include "platform/core/PtyProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/syscall.h>
#endif

namespace hn {
namespace {

// How often a child's end is looked for where the OS offers no process descriptor.
constexpr int kExitPollMilliseconds = 20;
// A flooding child must not keep the event loop in one read callback for ever.
constexpr qsizetype kMaxBytesPerWakeUp = 1 << 20;

#if defined(Q_OS_MACOS)
constexpr bool kScriptMakesTerminal = true;
#else
constexpr bool kScriptMakesTerminal = false;
#endif

// The argv and envp of the child, as the C library takes them.
class ExecImage {
public:
    ExecImage(const QStringList& command, const QStringList& environment) {
        for (const QString& part : command)
            m_argvStore.push_back(part.toStdString());
        for (const QString& entry : environment)
            m_envStore.push_back(entry.toStdString());
        for (auto& s : m_argvStore)
            m_argv.push_back(s.data());
        m_argv.push_back(nullptr);
        for (auto& s : m_envStore)
            m_envp.push_back(s.data());
        m_envp.push_back(nullptr);
    }
    char* const* argv() { return m_argv.data(); }
    char* const* envp() { return m_envp.data(); }

private:
    std::vector<std::string> m_argvStore;
    std::vector<std::string> m_envStore;
    std::vector<char*> m_argv;
    std::vector<char*> m_envp;
};

// How the child starts: in a session of its own, with default signal handling and no
// blocked signals, with standard input, output and error as the caller sets them and no
// other descriptor of ours.
//
// The child is made with posix_spawn, which shares our memory until the exec and holds only
// the calling thread meanwhile. A fork would copy the launcher's page tables and mark every
// page of it to be copied again at its next write: the window's next frames, drawn while the
// launch runs, paid for that page by page.
class SpawnPlan {
public:
    SpawnPlan() {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#if defined(POSIX_SPAWN_CLOEXEC_DEFAULT)
        flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
        posix_spawnattr_setflags(&m_attributes, flags);
    }
    ~SpawnPlan() {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    // `path`, opened after the child's new session began: a terminal opened so becomes the
    // session's controlling terminal.
    void openAs(int fd, const char* path, int flags) {
        posix_spawn_file_actions_addopen(&m_actions, fd, path, flags, 0);
    }
    void copyAs(int fd, int from) {
        posix_spawn_file_actions_adddup2(&m_actions, from, fd);
    }

    // The child's pid, or -1 with errno set to why it could not run.
    pid_t spawn(ExecImage& image) {
#if defined(Q_OS_LINUX)
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
#endif
        pid_t pid = -1;
        const int error = posix_spawn(&pid, image.argv()[0], &m_actions, &m_attributes,
                                      image.argv(), image.envp());
        if (error != 0) {
            errno = error;
            return -1;
        }
        return pid;
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// A new pseudo-terminal of `size`: its controlling side, close-on-exec and not our own
// terminal, and the name of the side the child opens; -1 with errno set when none is left.
int openTerminal(TerminalSize size, std::string& childSide) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return -1;
    char name[128];
    winsize rows{};
    rows.ws_row = size.rows;
    rows.ws_col = size.columns;
    if (grantpt(terminal) != 0 || unlockpt(terminal) != 0 ||
        ptsname_r(terminal, name, sizeof name) != 0 || ioctl(terminal, TIOCSWINSZ, &rows) != 0) {
        const int error = errno;
        ::close(terminal);
        errno = error;
        return -1;
    }
    childSide = name;
    return terminal;
}

void setNonBlockingCloseOnExec(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

int openProcessDescriptor(pid_t pid) {
#if defined(Q_OS_LINUX)
    // Through syscall(): the C library of Debian 12 declares pidfd_open without C linkage.
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

} // namespace

// Calls `onEvent` whenever the child may have ended: when its process descriptor becomes
// readable, or every few milliseconds where the OS offers no such descriptor.
class ChildExitWatch {
public:
    ChildExitWatch(pid_t pid, QObject* context, const std::function<void()>& onEvent)
        : m_pidfd(openProcessDescriptor(pid)) {
        if (m_pidfd >= 0) {
            m_notifier = std::make_unique<QSocketNotifier>(m_pidfd, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, context, onEvent);
        } else {
            m_poll = std::make_unique<QTimer>();
            QObject::connect(m_poll.get(), &QTimer::timeout, context, onEvent);
            m_poll->start(kExitPollMilliseconds);
        }
    }
    ~ChildExitWatch() {
        m_notifier.reset();
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }
    ChildExitWatch(const ChildExitWatch&) = delete;
    ChildExitWatch& operator=(const ChildExitWatch&) = delete;

private:
    int m_pidfd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_poll;
};

namespace {

// Collects a child that its PtyProcess no longer wants to hear from. It lives until the
// child has ended, then reaps it and deletes itself.
class Orphan : public QObject {
public:
    explicit Orphan(pid_t pid)
        : QObject(QCoreApplication::instance()), m_pid(pid),
          m_exitWatch(std::make_unique<ChildExitWatch>(pid, this, [this] { poll(); })) {
        poll();
    }

private:
    void poll() {
        if (!m_exitWatch)
            return;
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            m_exitWatch.reset();
            deleteLater();
        }
    }

    pid_t m_pid;
    std::unique_ptr<ChildExitWatch> m_exitWatch;
};

QString resolveProgram(const QString& program) {
    if (program.contains(QLatin1Char('/')))
        return program;
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

} // namespace

PtyProcess::PtyProcess(QObject* parent) : QObject(parent) {}

PtyProcess::~PtyProcess() {
    m_exitWatch.reset();
    closeTerminal();
    if (m_pid <= 0)
        return;
    signalGroup(SIGHUP);
    if (QCoreApplication::instance()) {
        new Orphan(static_cast<pid_t>(m_pid));
        return;
    }
    // No event loop to wait in: end the child now rather than leave a zombie.
    signalGroup(SIGKILL);
    int status = 0;
    while (waitpid(static_cast<pid_t>(m_pid), &status, 0) < 0 && errno == EINTR) {
    }
}

void PtyProcess::setEnvironment(const QProcessEnvironment& environment) {
    m_environment = environment;
}

void PtyProcess::setTerminalSize(TerminalSize size) {
    m_size = size;
}

QStringList PtyProcess::commandLine(const QString& program, const QStringList& arguments) {
    QStringList command;
    if (kScriptMakesTerminal)
        command << QStringLiteral("/usr/bin/script") << QStringLiteral("-q")
                << QStringLiteral("/dev/null");
    command << program << arguments;
    return command;
}

bool PtyProcess::start(const QString& program, const QStringList& arguments) {
    if (isRunning()) {
        m_error = QStringLiteral("The process is already running; stop it before starting "
                                 "another one.");
        return false;
    }
    m_error.clear();
    ExecImage image(commandLine(resolveProgram(program), arguments), m_environment.toStringList());
    SpawnPlan plan;
    int terminal = -1;
    int childOutput = -1;
    if (kScriptMakesTerminal) {
        // script makes the terminal; we read what it writes to a pipe.
        int output[2];
        if (pipe(output) == 0) {
            terminal = output[0];
            childOutput = output[1];
            fcntl(terminal, F_SETFD, FD_CLOEXEC);
            plan.openAs(STDIN_FILENO, "/dev/null", O_RDONLY);
            plan.copyAs(STDOUT_FILENO, childOutput);
            plan.copyAs(STDERR_FILENO, childOutput);
        }
    } else {
        std::string childSide;
        terminal = openTerminal(m_size, childSide);
        if (terminal >= 0) {
            plan.openAs(STDIN_FILENO, childSide.c_str(), O_RDWR);
            plan.copyAs(STDOUT_FILENO, STDIN_FILENO);
            plan.copyAs(STDERR_FILENO, STDIN_FILENO);
        }
    }
    if (terminal < 0) {
        m_error = QStringLiteral("Cannot start %1 on a pseudo-terminal: %2. Close other "
                                 "terminal sessions or programs and try again.")
                      .arg(program, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    const pid_t pid = plan.spawn(image);
    const int spawnError = errno;
    if (childOutput >= 0)
        ::close(childOutput);
    if (pid < 0) {
        ::close(terminal);
        m_error = QStringLiteral("Cannot run %1: %2. Check that the program exists and is "
                                 "executable.")
                      .arg(program, QString::fromLocal8Bit(std::strerror(spawnError)));
        return false;
    }
    m_pid = pid;
    m_terminal = terminal;
    setNonBlockingCloseOnExec(m_terminal);
    m_output = std::make_unique<QSocketNotifier>(m_terminal, QSocketNotifier::Read);
    connect(m_output.get(), &QSocketNotifier::activated, this, &PtyProcess::onReadable);
    m_exitWatch = std::make_unique<ChildExitWatch>(static_cast<pid_t>(m_pid), this,
                                                   [this] { checkForExit(); });
    return true;
}

void PtyProcess::signalGroup(int signal) {
    if (m_pid <= 0)
        return;
    if (::kill(-static_cast<pid_t>(m_pid), signal) != 0)
        ::kill(static_cast<pid_t>(m_pid), signal);
}

void PtyProcess::terminate() {
    signalGroup(SIGTERM);
}

void PtyProcess::kill() {
    signalGroup(SIGKILL);
}

void PtyProcess::readPending() {
    onReadable();
}

void PtyProcess::onReadable() {
    if (m_terminal < 0)
        return;
    QByteArray chunk;
    char buffer[65536];
    bool ended = false;
    while (chunk.size() < kMaxBytesPerWakeUp) {
        const ssize_t n = read(m_terminal, buffer, sizeof buffer);
        if (n > 0) {
            chunk.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN: nothing more for now. 0 or EIO: every writer has closed the terminal.
        ended = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
        break;
    }
    if (ended)
        closeTerminal();
    if (!chunk.isEmpty())
        emit outputReceived(chunk);
}

void PtyProcess::checkForExit() {
    if (m_pid <= 0)
        return;
    int status = 0;
    const pid_t r = waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR))
        return;
    readPending();
    m_exitWatch.reset();
    m_pid = 0;
    if (r < 0) {
        emit finished(-1, 0);
        return;
    }
    if (WIFSIGNALED(status))
        emit finished(-1, WTERMSIG(status));
    else
        emit finished(WEXITSTATUS(status), 0);
}

void PtyProcess::closeTerminal() {
    m_output.reset();
    if (m_terminal >= 0)
        ::close(m_terminal);
    m_terminal = -1;
}

} // namespace hn
