/*
 * Divides players by capacity as doubles, so 50 of 200 gives 0.25, not 0.
 */
#include "services/servers/TruckServer.h"

#include <algorithm>

namespace hn {

double TruckServer::occupancy() const {
    if (maxplayers < 1)
        return 0.0;
    return std::clamp(static_cast<double>(players) / static_cast<double>(maxplayers), 0.0, 1.0);
}

} // namespace hn
