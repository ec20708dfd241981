#pragma once

#include <climits>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace hn::cli {

// Where a path below a folder leads, walked the way the system walks it: component by
// component, and a component that is a symbolic link is replaced by the link's target, read
// from where the link lies. So a climb ("..") through a link's name climbs from wherever that
// link points, however many links are chained. The links come from a lookup, so the same walk
// serves an archive's members before they are written and the folder on disk afterwards.
//
// Where a link leads depends only on where it lies and on its target, so each link is followed
// once and remembered: an archive of many long chains, or of many links to the same one, costs
// one walk of each target, not one walk of every chain from each of its links.
class LinkWalk {
public:
    // The target of the link at `path` (relative to the folder, its components joined by "/",
    // no "." or ".." parts), or nothing when nothing there is a link.
    using Lookup = std::function<std::optional<std::string>(const std::string& path)>;

    enum class End { beneath, outside, loop, tooLong, tooMuch };

    // The bound the system itself puts on the links followed in one path.
    static constexpr int maxLinks = 40;
    // The system's bound on one path, here on the whole path walked: the starting folder, the
    // path and every target spliced in on the way, each with its slash. So it bounds the
    // components as well (to PATH_MAX / 2, each at least one byte and its slash).
    static constexpr std::size_t maxBytes = PATH_MAX;
    // The bytes of path that all walks of one LinkWalk may look up. Each step looks up the
    // whole path walked so far, so one target costs up to maxBytes² / 4 bytes; without a bound
    // on the sum, an archive of many such targets (a few MB of gzip) would take minutes to
    // check. An archive of a real release looks up a tiny fraction of it.
    static constexpr std::size_t maxLookupBytes = std::size_t{256} << 20;

    explicit LinkWalk(Lookup lookup) : lookup_(std::move(lookup)) {}

    // Walks `path` from the folder `from` (relative to the folder), following every link on
    // the way, the last component's too; `followed` links were followed to get to `path` (1
    // when it is a link's target). `outside` for an empty or absolute path or target, or a
    // climb above the folder at any step; `loop` past maxLinks links; `tooLong` past maxBytes;
    // `tooMuch` once this walk and the earlier ones have looked up maxLookupBytes.
    End walk(const std::filesystem::path& from, const std::string& path, int followed = 0);

    // How many times the lookup was asked so far, by all walks.
    std::size_t lookups() const { return lookups_; }

private:
    // Where one link leads: its end, the folder it stands for when that is `beneath`, and what
    // following it adds to a walk (the links, itself included, and the bytes spliced in).
    struct Followed {
        End end = End::beneath;
        std::string path;
        int links = 0;
        std::size_t bytes = 0;
        bool cut = false; // given up for its depth in the walk that met it, so not kept
    };
    class Walked;

    End follow(Walked& walked, std::string_view path, int& links, std::size_t& bytes, int depth,
               bool& cut);
    Followed followLink(const std::string& at, const std::string& target, int depth);

    Lookup lookup_;
    std::size_t lookedUp_ = 0;
    std::size_t lookups_ = 0;
    // Links already followed, by where they lie; a link being followed is there as `loop`.
    std::unordered_map<std::string, Followed> known_;
};

} // namespace hn::cli
