/*
 * Makes one pass over the feed's items, filtering by channel and running version while keeping the
 * best candidate so far.
 */
#include "platform/update/UpdateChoice.h"

#include "platform/update/UpdateVersion.h"

namespace hn {

std::optional<UpdateItem> UpdateChoice::best(const std::vector<UpdateItem>& items,
                                             const QString& runningVersion,
                                             const QSet<QString>& allowedChannels) {
    const UpdateItem* chosen = nullptr;
    for (const UpdateItem& item : items) {
        if (!item.channel.isEmpty() && !allowedChannels.contains(item.channel))
            continue;
        if (!UpdateVersion::isNewer(item.version, runningVersion))
            continue;
        // Strict comparison keeps the earlier of two equals: builds 12, 11, 12 over running 10
        // yield the first 12.
        if (!chosen || UpdateVersion::isNewer(item.version, chosen->version))
            chosen = &item;
    }
    if (!chosen)
        return std::nullopt;
    return *chosen;
}

} // namespace hn
