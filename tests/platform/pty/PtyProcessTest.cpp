#include "platform/core/PtyProcess.h"

#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hn {
namespace {

struct Outcome {
    QByteArray output;
    bool ended = false;
    int exitCode = -100;
    int signal = -100;
};

// Starts `command` under /bin/sh on a pseudo-terminal and collects everything it reports.
class PtyProcessTest : public ::testing::Test {
protected:
    void SetUp() override { test::coreApplication(); }

    bool start(const QString& command) {
        QObject::connect(&process, &PtyProcess::outputReceived,
                         [this](const QByteArray& b) { run.output += b; });
        QObject::connect(&process, &PtyProcess::finished, [this](int code, int sig) {
            run.ended = true;
            run.exitCode = code;
            run.signal = sig;
            outputAtEnd = run.output;
        });
        return process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    }

    bool finish() {
        return test::spinUntil([this] { return run.ended; });
    }

    PtyProcess process;
    Outcome run;
    QByteArray outputAtEnd;
};

TEST_F(PtyProcessTest, ChildRunsOnAControllingTerminalOfTheSetSize) {
    process.setTerminalSize({24, 91});
    ASSERT_TRUE(start(QStringLiteral(
        "stty size; tty; test -t 0 && echo stdin-is-tty; test -t 2 && echo errors-on-tty >&2")));
    ASSERT_TRUE(finish());
    EXPECT_TRUE(run.output.contains("24 91")) << run.output.constData();
    EXPECT_TRUE(run.output.contains("/dev/pts/")) << run.output.constData();
    EXPECT_TRUE(run.output.contains("stdin-is-tty"));
    EXPECT_TRUE(run.output.contains("errors-on-tty")) << run.output.constData();
}

// The child owns its terminal (a session of its own whose controlling terminal it is) and
// takes nothing else from the launcher: no signal it ignores or blocks, no descriptor it left
// open without close-on-exec.
TEST_F(PtyProcessTest, ChildStartsCleanOnItsOwnControllingTerminal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &ignore, &before), 0);
    sigset_t blocked, wasBlocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &wasBlocked), 0);
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);

    const bool started =
        start(QStringLiteral("test \"$(cut -d' ' -f6 /proc/$$/stat)\" -eq $$ && echo own-session; "
                             "{ : > /dev/tty; } 2>/dev/null && echo has-controlling-terminal; "
                             "test -e /proc/$$/fd/%1 && echo descriptor-leaked; "
                             "grep -E '^Sig(Blk|Ign)' /proc/$$/status")
                  .arg(leaked));
    ::close(leaked);
    pthread_sigmask(SIG_SETMASK, &wasBlocked, nullptr);
    sigaction(SIGUSR1, &before, nullptr);
    ASSERT_TRUE(started) << process.errorString().toStdString();
    ASSERT_TRUE(finish());

    const QByteArray out = run.output;
    EXPECT_TRUE(out.contains("own-session")) << out.constData();
    EXPECT_TRUE(out.contains("has-controlling-terminal")) << out.constData();
    EXPECT_FALSE(out.contains("descriptor-leaked")) << out.constData();
    EXPECT_TRUE(out.contains("SigBlk:\t0000000000000000")) << out.constData();
    // The shell ignores nothing of its own, so an ignored SIGUSR1 (bit 10) came from us.
    const int ignored = out.indexOf("SigIgn:\t");
    ASSERT_GE(ignored, 0) << out.constData();
    const qulonglong mask = out.mid(ignored + 8, 16).toULongLong(nullptr, 16);
    EXPECT_EQ(mask & (1ULL << (SIGUSR1 - 1)), 0U) << out.constData();
}

#if defined(Q_OS_LINUX)
// A start leaves the launcher's memory its own. A child made by copying the launcher (fork)
// would leave every page of it to be copied again at its next write: the window's frames
// drawn while the launch runs paid for that, page by page.
TEST_F(PtyProcessTest, AStartLeavesTheLaunchersMemoryUnshared) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t pages = 4096;
    void* memory =
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    // Page by page, as the launcher's own memory is: huge pages would hide the copies.
    madvise(memory, pages * page, MADV_NOHUGEPAGE);
    std::memset(memory, 1, pages * page);

    ASSERT_TRUE(start(QStringLiteral("exit 0")));
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    std::memset(memory, 2, pages * page);
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    munmap(memory, pages * page);
    EXPECT_LT(after.ru_minflt - before.ru_minflt, static_cast<long>(pages / 8));
    ASSERT_TRUE(finish());
}
#endif

TEST_F(PtyProcessTest, ReportsHowTheChildEnded) {
    struct Case {
        const char* command;
        int exitCode;
        int signal;
    };
    const Case cases[] = {{"exit 0", 0, 0}, {"exit 7", 7, 0}, {"kill -TERM $$", -1, SIGTERM}};
    for (const Case& c : cases) {
        PtyProcess p;
        int code = -100, sig = -100;
        bool ended = false;
        QObject::connect(&p, &PtyProcess::finished, [&](int c2, int s2) {
            code = c2;
            sig = s2;
            ended = true;
        });
        ASSERT_TRUE(p.start(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QString::fromLatin1(c.command)}));
        ASSERT_TRUE(test::spinUntil([&] { return ended; })) << c.command;
        EXPECT_EQ(code, c.exitCode) << c.command;
        EXPECT_EQ(sig, c.signal) << c.command;
        EXPECT_FALSE(p.isRunning());
    }
}

TEST_F(PtyProcessTest, ChildGetsExactlyTheGivenEnvironment) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("ONLY_THIS"), QStringLiteral("it's here"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    process.setEnvironment(env);
    ASSERT_TRUE(start(QStringLiteral("echo \"[$ONLY_THIS] [${HOME-unset}]\"")));
    ASSERT_TRUE(finish());
    EXPECT_TRUE(run.output.contains("[it's here] [unset]")) << run.output.constData();
}

TEST_F(PtyProcessTest, EveryByteWrittenBeforeTheExitArrivesBeforeTheExitReport) {
    // 200000 bytes without line ends (the terminal would turn LF into CR LF).
    ASSERT_TRUE(start(QStringLiteral("head -c 200000 /dev/zero | tr '\\0' x; exit 3")));
    ASSERT_TRUE(finish());
    EXPECT_EQ(outputAtEnd.count('x'), 200000);
    EXPECT_EQ(run.exitCode, 3);
}

// The exit can be noticed while the child's last output still waits in the terminal (the
// exit watch may fire before the terminal's). Here the child has ended before the event
// loop runs at all, so only the read at the exit can deliver that output in time.
TEST_F(PtyProcessTest, OutputStillInTheTerminalWhenTheExitIsNoticedComesFirst) {
    ASSERT_TRUE(start(QStringLiteral("printf last-words; exit 5")));
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(process.processId()), &info, WEXITED | WNOWAIT), 0);
    process.checkForExit();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(outputAtEnd, "last-words");
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_FALSE(process.isRunning());
}

TEST_F(PtyProcessTest, AProgramThatCannotRunIsAStartFailure) {
    const QString missing = QDir::tempPath() + QStringLiteral("/no-such-program-here");
    EXPECT_FALSE(process.start(missing, {}));
    EXPECT_TRUE(process.errorString().contains(missing)) << process.errorString().toStdString();
    EXPECT_FALSE(process.isRunning());
}

// With every descriptor of the process in use, no terminal can be made: the start fails and
// says so, and nothing runs.
TEST(PtyProcessStart, NoTerminalLeftIsAStartFailure) {
    test::coreApplication();
    PtyProcess process;
    // A first start runs every call of the second once, so that the sanitizers' type checks,
    // which need descriptors of their own the first time, have done their work before none
    // is left.
    bool ended = false;
    QObject::connect(&process, &PtyProcess::finished, [&] { ended = true; });
    const QStringList exitAtOnce = {QStringLiteral("-c"), QStringLiteral("exit 0")};
    ASSERT_TRUE(process.start(QStringLiteral("/bin/sh"), exitAtOnce));
    ASSERT_TRUE(test::spinUntil([&] { return ended; }));

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int next = ::dup(0);
    ASSERT_GE(next, 0);
    ::close(next);
    rlimit full = limit;
    full.rlim_cur = static_cast<rlim_t>(next);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &full), 0);
    const bool started = process.start(QStringLiteral("/bin/sh"), exitAtOnce);
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_FALSE(started);
    EXPECT_TRUE(process.errorString().startsWith("Cannot start /bin/sh on a pseudo-terminal"))
        << process.errorString().toStdString();
    EXPECT_FALSE(process.isRunning());
}

// Gone, or a zombie waiting for whoever adopted it: either way it no longer runs.
bool hasStopped(const QByteArray& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

TEST_F(PtyProcessTest, TerminateEndsTheChildAndWhatItRuns) {
    ASSERT_TRUE(start(QStringLiteral("sleep 100 & echo pid=$!; wait")));
    ASSERT_TRUE(test::spinUntil([this] { return run.output.contains("\n"); }));
    const QByteArray sleeper = run.output.mid(4).trimmed();
    process.terminate();
    ASSERT_TRUE(finish());
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_TRUE(test::spinUntil([&] { return hasStopped(sleeper); })) << sleeper.constData();
}

TEST(PtyProcessLifetime, AChildLeftRunningIsEndedAndReaped) {
    test::coreApplication();
    qint64 pid = 0;
    {
        PtyProcess p;
        ASSERT_TRUE(p.start(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("sleep 100")}));
        pid = p.processId();
    }
    // Neither running nor a zombie: /proc forgets a process only once it has been reaped.
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    EXPECT_TRUE(test::spinUntil([&] { return !QFileInfo::exists(proc); }));
}

TEST(PtyProcessCommandLine, RunsTheProgramItselfOnOurOwnTerminal) {
#if defined(Q_OS_MACOS)
    const QStringList expected = {"/usr/bin/script", "-q", "/dev/null", "/bin/zsh", "/x.command"};
#else
    const QStringList expected = {"/bin/zsh", "/x.command"};
#endif
    EXPECT_EQ(PtyProcess::commandLine(QStringLiteral("/bin/zsh"), {QStringLiteral("/x.command")}),
              expected);
}

} // namespace
} // namespace hn
