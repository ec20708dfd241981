#include "process/TerminalSession.h"

#include "cli/TestTerminal.h"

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
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(::getpid(), SIGTERM);
    });
    int signal = 0;
    try {
        runInTerminal({{"/bin/sh", "-c", "echo $$; exec sleep 30"}, Environment{{"PATH", "/usr/bin:/bin"}}},
                      terminal.user(), [&](std::string_view piece) { seen += piece; });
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
