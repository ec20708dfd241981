#include "engine/probe/BottleLaunchMode.h"

namespace hn {

std::optional<BottleLaunchMode>
BottleLaunchMode::normalLaunch(const BottleProcessSnapshot& snapshot, bool compatibilityChanged) {
    if (snapshot.truckGameIsRunning())
        return std::nullopt;
    if (!snapshot.steamIsRunning())
        return coldStart;
    // A Steam started before the graphics settings changed still runs with
    // the old ones, so the bottle must restart once.
    return compatibilityChanged ? profileChange : reuseSteam;
}

} // namespace hn
