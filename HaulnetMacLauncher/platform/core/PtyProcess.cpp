#include "platform/core/PtyProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(Q_OS_MACOS)
#include <util.h>
#elif defined(Q_OS_LINUX)
#include <pty.h>
#include <sys/syscall.h>
#else
#include <util.h>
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

// The argv and envp of the child, prepared before fork: after fork only
// async-signal-safe calls are allowed.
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

// Runs in the forked child: default signal handling, no inherited descriptors but the
// terminal and the error pipe, then exec. Reports a failed exec through the pipe.
[[noreturn]] void execChild(ExecImage& image, int errorPipe) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s)
        sigaction(s, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
#if defined(Q_OS_LINUX)
    if (errorPipe > 3)
        close_range(3, static_cast<unsigned>(errorPipe - 1), 0);
    close_range(static_cast<unsigned>(errorPipe + 1), ~0U, 0);
#endif
    execve(image.argv()[0], image.argv(), image.envp());
    const int error = errno;
    [[maybe_unused]] auto written = write(errorPipe, &error, sizeof error);
    _exit(127);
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
    QStringList command = commandLine(resolveProgram(program), arguments);
    ExecImage image(command, m_environment.toStringList());

    int errorPipe[2];
    if (pipe(errorPipe) != 0) {
        m_error = QStringLiteral("Cannot start %1: no pipe could be made (%2).")
                      .arg(program, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    fcntl(errorPipe[0], F_SETFD, FD_CLOEXEC);
    fcntl(errorPipe[1], F_SETFD, FD_CLOEXEC);

    int terminal = -1;
    pid_t pid = -1;
    if (kScriptMakesTerminal) {
        int output[2];
        if (pipe(output) == 0) {
            pid = fork();
            if (pid == 0) {
                const int null = open("/dev/null", O_RDONLY);
                dup2(null, STDIN_FILENO);
                dup2(output[1], STDOUT_FILENO);
                dup2(output[1], STDERR_FILENO);
                setsid();
                execChild(image, errorPipe[1]);
            }
            ::close(output[1]);
            terminal = output[0];
            if (pid < 0)
                ::close(terminal);
        }
    } else {
        winsize size{};
        size.ws_row = m_size.rows;
        size.ws_col = m_size.columns;
        pid = forkpty(&terminal, nullptr, nullptr, &size);
        if (pid == 0)
            execChild(image, errorPipe[1]);
    }
    const int forkError = errno;
    ::close(errorPipe[1]);

    if (pid < 0) {
        ::close(errorPipe[0]);
        m_error = QStringLiteral("Cannot start %1 on a pseudo-terminal: %2. Close other "
                                 "terminal sessions or programs and try again.")
                      .arg(program, QString::fromLocal8Bit(std::strerror(forkError)));
        return false;
    }
    m_pid = pid;
    m_terminal = terminal;
    setNonBlockingCloseOnExec(m_terminal);
    if (!waitForExec(errorPipe[0], program))
        return false;

    m_output = std::make_unique<QSocketNotifier>(m_terminal, QSocketNotifier::Read);
    connect(m_output.get(), &QSocketNotifier::activated, this, &PtyProcess::onReadable);
    m_exitWatch = std::make_unique<ChildExitWatch>(static_cast<pid_t>(m_pid), this,
                                                   [this] { checkForExit(); });
    return true;
}

// Blocks until the child has either exec'd (the close-on-exec pipe reaches its end) or
// reported why it could not; the latter is a start failure, and the child is reaped.
bool PtyProcess::waitForExec(int errorPipe, const QString& program) {
    int childError = 0;
    ssize_t got;
    do {
        got = read(errorPipe, &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    ::close(errorPipe);
    if (got <= 0)
        return true;
    int status = 0;
    while (waitpid(static_cast<pid_t>(m_pid), &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
    closeTerminal();
    m_error = QStringLiteral("Cannot run %1: %2. Check that the program exists and is "
                             "executable.")
                  .arg(program, QString::fromLocal8Bit(std::strerror(childError)));
    return false;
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
