#pragma once

#include "engine/probe/BottleProcessSnapshot.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace hn {

// How one launch attempt treats the bottle. Only reuseSteam leaves it running;
// the others make the launch script stop the bottle, wait, and remove the
// restart marker.
class BottleLaunchMode {
public:
    enum Case { reuseSteam, coldStart, profileChange, recovery };

    constexpr BottleLaunchMode(Case value) : m_case(value) {}
    constexpr Case value() const { return m_case; }
    constexpr bool resetsBottle() const { return m_case != reuseSteam; }
    constexpr bool operator==(const BottleLaunchMode&) const = default;

    // The mode of an ordinary launch, or none while a truck game already runs
    // in the bottle. `compatibilityChanged`: the bottle's restart marker is
    // present. recovery is never chosen here; the freeze watchdog asks for it
    // directly.
    static std::optional<BottleLaunchMode> normalLaunch(const BottleProcessSnapshot& snapshot,
                                                        bool compatibilityChanged = false);

private:
    Case m_case;
};

} // namespace hn

template <> struct std::hash<hn::BottleLaunchMode> {
    std::size_t operator()(hn::BottleLaunchMode mode) const noexcept {
        return std::hash<int>()(mode.value());
    }
};
