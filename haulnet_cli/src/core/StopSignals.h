#pragma once

#include <string>

namespace hn::cli {

// SIGINT, SIGTERM and SIGHUP (the user's Ctrl+C, the launcher's Stop and its going away) end
// the tool at once, as they always have; what it is in the middle of making goes with it. A
// signal the tool was started with ignored stays ignored.

// Registers a temporary file for as long as it lives: a stop signal removes the file before
// the tool ends. Safe from any thread.
class RemovedOnStop {
public:
    explicit RemovedOnStop(const std::string& path);
    ~RemovedOnStop();
    RemovedOnStop(const RemovedOnStop&) = delete;
    RemovedOnStop& operator=(const RemovedOnStop&) = delete;

private:
    int slot_ = -1;
};

// Holds the stop signals back while it lives, for work that a signal handler cannot undo (a
// folder being filled): a stop signal that arrives meanwhile ends the tool as soon as the
// last of these is gone, after the destructors that ran before it tidied up. For the main
// thread's work; other threads' temporary files are still removed at once.
class StopHeldBack {
public:
    StopHeldBack();
    ~StopHeldBack();
    StopHeldBack(const StopHeldBack&) = delete;
    StopHeldBack& operator=(const StopHeldBack&) = delete;
};

} // namespace hn::cli
