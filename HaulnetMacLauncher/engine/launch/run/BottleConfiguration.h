#pragma once

#include <QString>

namespace hn::BottleConfiguration {

// Applies the graphics profile to the bottle's cxbottle.conf and answers whether the bottle
// must be restarted for it: true right after a change, and also while an earlier change's
// restart marker is still there (the launch script removes it once it has stopped the
// bottle). The marker is written before the configuration, so a changed configuration
// always has its marker. Both are written as new files renamed over their names
// (AtomicFile): the marker 0600, the configuration with the mode the file had. Throws
// std::runtime_error when the file cannot be read, is not UTF-8, cannot be rewritten safely, or a
// file cannot be written.
bool apply(const QString& bottle, const QString& applicationDataDirectory);

} // namespace hn::BottleConfiguration
