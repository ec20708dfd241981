#pragma once

#include "platform/core/Updater.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace hn {

namespace UpdateChoice {

// The item to offer: the newest one (by UpdateVersion) on the default channel or on one of
// `allowedChannels` whose build number is newer than `runningVersion`; the first of equals.
// Nothing when no such item exists.
std::optional<UpdateItem> best(const std::vector<UpdateItem>& items, const QString& runningVersion,
                               const QSet<QString>& allowedChannels);

} // namespace UpdateChoice
} // namespace hn
