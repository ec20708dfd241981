#pragma once

#include "platform/core/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace hn::test {

// How a forked run of some work ended.
enum class WorkEnd { killed, finished, failed };

// From now on in this process, the `n`-th step of an atomic write (AtomicFile::Step, counted
// from 1) kills the process with SIGKILL before it runs, as a kill or a power cut would end
// it. For a forked child only.
inline void killAtStep(int n) {
    // The hook is copied for every step, so the count lives outside it.
    auto steps = std::make_shared<int>(0);
    AtomicFile::setStepHook([n, steps](AtomicFile::Step, const QString&) {
        if (++*steps == n)
            ::raise(SIGKILL);
        return 0;
    });
}

// Runs `work` in a forked child, which ends with _exit and never returns into the test: it
// finishes when `work` gives back true, fails when it gives back false or throws, and is
// ended by SIGALRM (a failure) when it takes more than `seconds`, so a run that would wait
// for ever stops.
inline WorkEnd runForked(const std::function<bool()>& work, unsigned seconds = 30) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        bool done = false;
        try {
            done = work();
        } catch (...) {
        }
        ::_exit(done ? 0 : 2);
    }
    if (child < 0)
        return WorkEnd::failed;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return WorkEnd::failed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return WorkEnd::killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? WorkEnd::finished : WorkEnd::failed;
}

// Runs `work(n)` in a forked child for n = 1, 2, ... until it finishes, at most `bound` times;
// `work` calls killAtStep(n) where the writes of interest begin. `prepare` makes the starting
// state before each run and `check(n)` looks at what the run left. Gives back the number of
// kills, or -1 when a run failed or the bound was reached.
inline int killAtEveryStep(const std::function<void()>& prepare,
                           const std::function<bool(int n)>& work,
                           const std::function<void(int n)>& check, int bound = 500) {
    for (int n = 1; n <= bound; ++n) {
        prepare();
        const WorkEnd end = runForked([&work, n] { return work(n); });
        if (end == WorkEnd::failed)
            return -1;
        check(n);
        if (end == WorkEnd::finished)
            return n - 1;
    }
    return -1;
}

} // namespace hn::test
