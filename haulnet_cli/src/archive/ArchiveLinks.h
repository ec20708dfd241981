#pragma once

#include "archive/LinkWalk.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace hn::cli {

// The links among an archive's members, held to their folder twice: through the archive's own
// links and those already on disk before anything is written, and on disk once they are
// written.
class ArchiveLinks {
public:
    struct Link {
        std::filesystem::path clean; // the member's path below the folder, without "." parts
        std::string target;          // a symbolic link's target, or the path a hard link names
        std::string name;            // as the archive names the member
    };
    // Symbolic links on disk by their path below the folder, and their targets.
    using OnDisk = std::unordered_map<std::string, std::string>;
    // Paths below the folder.
    using Paths = std::unordered_set<std::string>;

    // `kind` names the archive in errors: "tar archive" or "zip archive".
    explicit ArchiveLinks(std::string kind) : kind_(std::move(kind)) {}

    void addSymbolic(Link link) { symbolic_.push_back(std::move(link)); }
    void addHard(Link link) { hard_.push_back(std::move(link)); }
    // A file or folder member, which takes the place of a link on disk of the same path.
    void addOther(const std::filesystem::path& clean) { others_.push_back(clean); }

    // Follows every symbolic link through the others and through the links `onDisk` below
    // `root` (a folder below the target folder; empty: the target folder itself), as they will
    // be once the archive is written; throws ArchiveError for the first that leaves `root`,
    // loops or grows too long, for a link on disk that the archive would lead outside, and for
    // a hard link that names a symbolic link. They are checked once every link is known, so
    // the order of the members cannot hide a climb through a later link. Returns the links
    // on disk that lead outside already, which are not the archive's doing.
    Paths check(const std::filesystem::path& root, const OnDisk& onDisk) const;

    // Follows every link below `base`/`root` once more on disk, and every hard-linked name
    // written: removes each written one that leaves `root`, then throws ArchiveError for the
    // first of them, or for a link that did not lead outside before (`outsideBefore`).
    void confirmOnDisk(const std::filesystem::path& base, const std::filesystem::path& root,
                       const Paths& outsideBefore) const;

    // The same without the error, after a failure that is the one to report.
    void removeLeadingOutside(const std::filesystem::path& base, const std::filesystem::path& root,
                              const Paths& outsideBefore) const;

private:
    std::optional<std::pair<LinkWalk::End, Link>> removeOutside(const std::filesystem::path& base,
                                                                const std::filesystem::path& root,
                                                                const Paths& outsideBefore) const;

    std::vector<Link> symbolic_;
    std::vector<Link> hard_;
    std::vector<std::filesystem::path> others_;
    std::string kind_;
};

} // namespace hn::cli
