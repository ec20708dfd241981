/*
 * Holds the process-wide notification centre, created on first use.
 */
#include "ui/app/NotificationCenter.h"

namespace hn {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

} // namespace hn
