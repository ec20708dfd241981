#pragma once

#include "archive/LinkWalk.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hn::cli {

// The links among an archive's members, held to their folder twice: through the archive's own
// links before anything is written, and on disk once they are written.
class ArchiveLinks {
public:
    struct Link {
        std::filesystem::path clean; // the member's path below the folder, without "." parts
        std::string target;          // a symbolic link's target, or the path a hard link names
        std::string name;            // as the archive names the member
    };

    void addSymbolic(Link link) { symbolic_.push_back(std::move(link)); }
    void addHard(Link link) { hard_.push_back(std::move(link)); }

    // Follows every symbolic link through the others; throws ArchiveError for the first that
    // leaves `root` (a folder below the target folder; empty: the target folder itself), loops
    // or grows too long, and for a hard link that names a symbolic link. They are checked
    // once every link is known, so the order of the members cannot hide a climb through a
    // later link.
    void check(const std::filesystem::path& root) const;

    // Follows every link written once more on disk below `base`, hard-linked names too, and
    // removes each that leaves `root`; then throws ArchiveError for the first removed.
    void confirmOnDisk(const std::filesystem::path& base, const std::filesystem::path& root) const;

    // The same without the error, after a failure that is the one to report.
    void removeLeadingOutside(const std::filesystem::path& base,
                              const std::filesystem::path& root) const;

private:
    std::optional<std::pair<LinkWalk::End, Link>>
    removeOutside(const std::filesystem::path& base, const std::filesystem::path& root) const;

    std::vector<Link> symbolic_;
    std::vector<Link> hard_;
};

} // namespace hn::cli
