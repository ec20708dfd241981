#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace hn {

// The pause between two passes of a view's refresh loop; tests hand in one
// they fire by hand, so nothing waits a minute.
class LoopTimer {
public:
    virtual ~LoopTimer() = default;

    // Calls `fire` once after `span`, unless stop() comes first; a new start
    // replaces the pause under way.
    virtual void start(std::chrono::milliseconds span, std::function<void()> fire) = 0;
    virtual void stop() = 0;

    // A pause on the event loop's timers.
    static std::unique_ptr<LoopTimer> system();
};

using LoopTimers = std::function<std::unique_ptr<LoopTimer>()>;

} // namespace hn
