/*
 * Judges the installed version against the supported pattern, filling in texts as it goes. Each
 * early return keeps the initial unknown state, and so does an undecided match.
 */
#include "engine/compat/CompatibilityResult.h"

namespace hn {

CompatibilityResult CompatibilityResult::evaluate(const std::optional<GameVersion>& installed,
                                                  const std::optional<QString>& supported) {
    CompatibilityResult result{State::unknown, std::nullopt, supported};
    if (!installed)
        return result;
    result.installed = installed->text();
    if (!supported)
        return result;
    if (const auto matched = installed->matches(*supported))
        result.state = *matched ? State::compatible : State::mismatch;
    return result;
}

} // namespace hn
