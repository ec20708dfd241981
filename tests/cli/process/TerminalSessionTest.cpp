#include "process/TerminalSession.h"

#include "cli/TestTerminal.h"

#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace hn::cli {
namespace {

TEST(TerminalSession, ChildGetsATerminalAndTheUsersModesComeBack) {
    test::TestTerminal terminal;
    std::string seen;
    const int status = runInTerminal(
        {{"/bin/sh", "-c", "[ -t 0 ] && [ -t 1 ] && tty >/dev/null && echo on-a-terminal; exit 3"},
         Environment{{"PATH", "/usr/bin:/bin"}}},
        terminal.user(), [&](std::string_view piece) { seen += piece; });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(seen, "on-a-terminal\r\n");
    EXPECT_EQ(terminal.shown(), seen);
    EXPECT_TRUE(terminal.modesRestored());
}

TEST(TerminalSession, AStopSignalEndsTheChildAndRestoresTheTerminal) {
    test::TestTerminal terminal;
    std::string seen;
    // The signal comes once the child has shown its pid, so the session watches for it by
    // then, however long a busy machine took to get there; the bound only ends a broken run.
    std::atomic<bool> shown{false};
    std::thread stopper([&shown] {
        for (int i = 0; i < 6000 && !shown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(::getpid(), SIGTERM);
    });
    int signal = 0;
    try {
        runInTerminal(
            {{"/bin/sh", "-c", "echo $$; exec sleep 30"}, Environment{{"PATH", "/usr/bin:/bin"}}},
            terminal.user(), [&](std::string_view piece) {
                seen += piece;
                shown = seen.find('\n') != std::string::npos;
            });
    } catch (const SessionInterrupted& interrupted) {
        signal = interrupted.signal();
    }
    stopper.join();
    EXPECT_EQ(signal, SIGTERM);
    EXPECT_TRUE(terminal.modesRestored());
    const pid_t child = std::stoi(seen);
    EXPECT_NE(::kill(child, 0), 0) << "the child still runs";
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "the previous action is back";
}

} // namespace
} // namespace hn::cli
