#pragma once

#include "engine/l10n/LocalizedMessage.h"

#include <QString>

namespace hn {

// The text of `key` in the saved language, with printf-style arguments (texts
// for "%@", integers for "%d"): exactly LocalizedMessage::make(key, args...).text().
template <typename... Args> QString L(const QString& key, const Args&... args) {
    return LocalizedMessage::make(key, args...).text();
}

} // namespace hn
