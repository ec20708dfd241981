#include "selfupdate/SelfUpdate.h"

#include "core/FatalError.h"

namespace hn::cli {

bool isValidReleaseTag(std::string_view tag) {
    if (tag.empty() || tag == "." || tag == "..") {
        return false;
    }
    for (const char c : tag) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

void perform_self_update(Context&, const SelfUpdateSettings&) {
    throw FatalError("Self update is not available yet.");
}

} // namespace hn::cli
