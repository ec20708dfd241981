#pragma once

#include "engine/compat/GameVersion.h"

#include <QString>
#include <optional>

namespace hn {

// The outcome of comparing the installed game with the supported versions.
struct CompatibilityResult {
    enum class State { compatible, mismatch, unknown };

    State state = State::unknown;
    std::optional<QString> installed; // the installed version's text
    std::optional<QString> supported; // the service's pattern exactly as it came

    bool operator==(const CompatibilityResult&) const = default;

    // Compatible or mismatch only when both are known and the pattern decides;
    // unknown otherwise, with whichever texts there are.
    static CompatibilityResult evaluate(const std::optional<GameVersion>& installed,
                                        const std::optional<QString>& supported);
};

} // namespace hn
