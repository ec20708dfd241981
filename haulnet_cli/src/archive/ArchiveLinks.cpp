#include "archive/ArchiveLinks.h"

#include "archive/SafeArchive.h"

#include <system_error>
#include <unordered_map>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

void refuseUnless(LinkWalk::End end, const ArchiveLinks::Link& link) {
    switch (end) {
    case LinkWalk::End::beneath:
        return;
    case LinkWalk::End::outside:
        throw ArchiveError::traversal("link " + link.name + " -> " + link.target);
    case LinkWalk::End::loop:
        throw ArchiveError("Refusing link " + link.name + " -> " + link.target +
                           ": it leads through more than " + std::to_string(LinkWalk::maxLinks) +
                           " links, so they form a loop");
    case LinkWalk::End::tooLong:
        throw ArchiveError("Refusing link " + link.name + " -> " + link.target +
                           ": followed through the links on its way, it is longer than the " +
                           std::to_string(LinkWalk::maxBytes) + " bytes the system allows a path");
    case LinkWalk::End::tooMuch:
        throw ArchiveError("Refusing link " + link.name + " -> " + link.target +
                           ": the archive's links, followed one through another, lead along "
                           "more than " +
                           std::to_string(LinkWalk::maxLookupBytes >> 20) +
                           " MiB of paths, far more than any release needs");
    }
}

// A path relative to `root`; nothing when it lies outside root or is root itself.
std::optional<fs::path> beneathRoot(const fs::path& clean, const fs::path& root) {
    if (root.empty()) {
        return clean;
    }
    const fs::path relative = clean.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "." || *relative.begin() == "..") {
        return std::nullopt;
    }
    return relative;
}

} // namespace

// A hard link to a symbolic link would be a second name of the link, whose target then leads
// from another folder.
void ArchiveLinks::check(const fs::path& root) const {
    std::unordered_map<std::string, std::string> targets;
    for (const auto& link : symbolic_) {
        const std::optional<fs::path> relative = beneathRoot(link.clean, root);
        if (!relative) {
            throw ArchiveError::traversal("link " + link.name + " -> " + link.target);
        }
        targets[relative->generic_string()] = link.target;
    }
    for (const auto& link : hard_) {
        const std::optional<fs::path> source = beneathRoot(link.target, root);
        if (source && targets.count(source->generic_string()) != 0) {
            throw ArchiveError("Refusing hard link " + link.name + " -> " + link.target +
                               ": it names a symbolic link");
        }
    }
    LinkWalk walk([&targets](const std::string& path) -> std::optional<std::string> {
        const auto it = targets.find(path);
        return it != targets.end() ? std::optional<std::string>(it->second) : std::nullopt;
    });
    for (const auto& link : symbolic_) {
        const fs::path relative = *beneathRoot(link.clean, root);
        // The link itself is the first the system follows.
        refuseUnless(walk.walk(relative.parent_path(), link.target, 1), link);
    }
}

// Links that were there before the unpacking, or a file system that folds case, can make a
// target lead elsewhere than the archive's links say.
std::optional<std::pair<LinkWalk::End, ArchiveLinks::Link>>
ArchiveLinks::removeOutside(const fs::path& base, const fs::path& root) const {
    const fs::path top = base / root;
    const LinkWalk::Lookup lookup = [&top](const std::string& path) -> std::optional<std::string> {
        std::error_code ec;
        const fs::path at = top / path;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) {
            return std::nullopt;
        }
        const fs::path target = fs::read_symlink(at, ec);
        return ec ? std::string() : target.string();
    };
    LinkWalk walk(lookup);
    // A link on disk is walked as check() walks it, from its folder, so the two agree on the
    // bound; of a hard-linked name that is no link only the folders are walked.
    const auto walkOnDisk = [&](const std::optional<fs::path>& relative) {
        if (!relative) {
            return LinkWalk::End::outside;
        }
        if (const std::optional<std::string> target = lookup(relative->generic_string())) {
            return walk.walk(relative->parent_path(), *target, 1);
        }
        return walk.walk({}, relative->generic_string());
    };
    std::optional<std::pair<LinkWalk::End, Link>> refused;
    for (const auto* kind : {&symbolic_, &hard_}) {
        for (const auto& link : *kind) {
            const LinkWalk::End end = walkOnDisk(beneathRoot(link.clean, root));
            if (end == LinkWalk::End::beneath) {
                continue;
            }
            std::error_code ec;
            fs::remove(base / link.clean, ec);
            if (!refused) {
                refused.emplace(end, link);
            }
        }
    }
    return refused;
}

void ArchiveLinks::confirmOnDisk(const fs::path& base, const fs::path& root) const {
    if (const auto refused = removeOutside(base, root)) {
        refuseUnless(refused->first, refused->second);
    }
}

void ArchiveLinks::removeLeadingOutside(const fs::path& base, const fs::path& root) const {
    removeOutside(base, root);
}

} // namespace hn::cli
