#include "archive/LinkWalk.h"

#include <deque>

namespace hn::cli {

namespace fs = std::filesystem;

LinkWalk::End LinkWalk::walk(const fs::path& from, const std::string& path) const {
    if (path.empty() || fs::path(path).is_absolute()) {
        return End::outside;
    }
    std::deque<fs::path> pending(from.begin(), from.end());
    const fs::path first(path);
    pending.insert(pending.end(), first.begin(), first.end());
    fs::path walked;
    int links = 0;
    while (!pending.empty()) {
        const fs::path part = pending.front();
        pending.pop_front();
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (walked.empty()) {
                return End::outside;
            }
            walked = walked.parent_path();
            continue;
        }
        const std::optional<std::string> target = lookup_(walked / part);
        if (!target) {
            walked /= part;
            continue;
        }
        if (++links > maxLinks) {
            return End::loop;
        }
        // The target is read from the link's own folder, which is `walked`.
        if (target->empty() || fs::path(*target).is_absolute()) {
            return End::outside;
        }
        const fs::path next(*target);
        pending.insert(pending.begin(), next.begin(), next.end());
    }
    return End::beneath;
}

} // namespace hn::cli
