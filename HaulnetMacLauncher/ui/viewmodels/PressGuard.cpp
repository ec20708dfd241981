/*
 * Keeps one deadline on the given clock; presses are held until it passes.
 */
#include "ui/viewmodels/PressGuard.h"

#include <algorithm>
#include <utility>

namespace hn {

UiClock steadyUiClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

// The deadline starts at now, so nothing is held yet.
PressGuard::PressGuard(UiClock clock) : m_clock(std::move(clock)), m_until(m_clock()) {}

void PressGuard::setShown(bool shown) {
    if (shown && !m_shown)
        holdFor(afterAppearing);
    m_shown = shown;
}

void PressGuard::holdFor(Duration span) {
    m_until = std::max(m_until, m_clock() + span);
}

bool PressGuard::held() const {
    return m_clock() < m_until;
}

PressGuard::Duration PressGuard::remaining() const {
    const auto left = m_until - m_clock();
    // Rounds up: 0.2 ms left reports 1 ms, never zero while still held.
    return left > left.zero() ? std::chrono::ceil<Duration>(left) : Duration::zero();
}

} // namespace hn
