#pragma once

#include <chrono>
#include <functional>

namespace hn {

// The clock the window's press rules read; tests hand in one they move.
using UiClock = std::function<std::chrono::steady_clock::time_point()>;
UiClock steadyUiClock();

// Keeps a control from taking presses for a while: after it appeared, so
// that a control that comes up under the pointer does not take the second
// click that belonged to the one it replaced; or after a press, while what
// the press started is still getting under way.
class PressGuard {
public:
    using Duration = std::chrono::milliseconds;

    // How long a control that just appeared ignores presses.
    static constexpr Duration afterAppearing{500};

    explicit PressGuard(UiClock clock);

    // The control's shown state, told on every change it may have had; a
    // change from hidden to shown holds presses for `afterAppearing`.
    void setShown(bool shown);
    // Holds presses for `span` from now (never shortens a longer hold).
    void holdFor(Duration span);
    bool held() const;
    // What is left of the hold; zero when none.
    Duration remaining() const;

private:
    UiClock m_clock;
    std::chrono::steady_clock::time_point m_until;
    bool m_shown = false;
};

} // namespace hn
