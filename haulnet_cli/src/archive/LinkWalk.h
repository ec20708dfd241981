#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace hn::cli {

// Where a path below a folder leads, walked the way the system walks it: component by
// component, and a component that is a symbolic link is replaced by the link's target, read
// from where the link lies. So a climb ("..") through a link's name climbs from wherever that
// link points, however many links are chained. The links come from a lookup, so the same walk
// serves an archive's members before they are written and the folder on disk afterwards.
class LinkWalk {
public:
    // The target of the link at `path` (relative to the folder, no "." or ".." parts), or
    // nothing when nothing there is a link.
    using Lookup = std::function<std::optional<std::string>(const std::filesystem::path& path)>;

    enum class End { beneath, outside, loop };

    // The bound the system itself puts on the links followed in one path.
    static constexpr int maxLinks = 40;

    explicit LinkWalk(Lookup lookup) : lookup_(std::move(lookup)) {}

    // Walks `path` from the folder `from` (relative to the folder), following every link on
    // the way, the last component's too. `outside` for an empty or absolute path or target,
    // or a climb above the folder at any step; `loop` past maxLinks links.
    End walk(const std::filesystem::path& from, const std::string& path) const;

private:
    Lookup lookup_;
};

} // namespace hn::cli
