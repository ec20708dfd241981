#include "archive/ArchiveLinks.h"

#include "archive/DiskLinks.h"
#include "archive/SafeArchive.h"

#include <system_error>
#include <unordered_map>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

void refuseUnless(LinkWalk::End end, const ArchiveLinks::Link& link, const std::string& kind) {
    switch (end) {
    case LinkWalk::End::beneath:
        return;
    case LinkWalk::End::outside:
        throw ArchiveError::traversal(kind, "link " + link.name + " -> " + link.target);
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
ArchiveLinks::Paths ArchiveLinks::check(const fs::path& root, const OnDisk& onDisk) const {
    std::unordered_map<std::string, std::string> targets;
    for (const auto& link : symbolic_) {
        const std::optional<fs::path> relative = beneathRoot(link.clean, root);
        if (!relative) {
            throw ArchiveError::traversal(kind_, "link " + link.name + " -> " + link.target);
        }
        targets[relative->generic_string()] = link.target;
    }
    Paths others;
    for (const auto& link : hard_) {
        const std::optional<fs::path> source = beneathRoot(link.target, root);
        if (source && targets.count(source->generic_string()) != 0) {
            throw ArchiveError("Refusing hard link " + link.name + " -> " + link.target +
                               ": it names a symbolic link");
        }
        if (const std::optional<fs::path> relative = beneathRoot(link.clean, root)) {
            others.insert(relative->generic_string());
        }
    }
    for (const auto& clean : others_) {
        if (const std::optional<fs::path> relative = beneathRoot(clean, root)) {
            others.insert(relative->generic_string());
        }
    }
    const auto fromDisk = [&onDisk](const std::string& path) -> std::optional<std::string> {
        const auto it = onDisk.find(path);
        return it != onDisk.end() ? std::optional<std::string>(it->second) : std::nullopt;
    };
    // A member takes the place of what is on disk under its name.
    LinkWalk unpacked([&](const std::string& path) -> std::optional<std::string> {
        if (const auto it = targets.find(path); it != targets.end()) {
            return it->second;
        }
        return others.count(path) != 0 ? std::nullopt : fromDisk(path);
    });
    for (const auto& link : symbolic_) {
        const fs::path relative = *beneathRoot(link.clean, root);
        // The link itself is the first the system follows.
        refuseUnless(unpacked.walk(relative.parent_path(), link.target, 1), link, kind_);
    }
    // A link left by an earlier archive leads elsewhere once this one re-points a link or
    // puts a folder on its way.
    LinkWalk before(fromDisk);
    Paths outsideBefore;
    for (const auto& [path, target] : onDisk) {
        if (targets.count(path) != 0 || others.count(path) != 0) {
            continue;
        }
        const fs::path at(path);
        if (before.walk(at.parent_path(), target, 1) != LinkWalk::End::beneath) {
            outsideBefore.insert(path);
            continue;
        }
        refuseUnless(unpacked.walk(at.parent_path(), target, 1), {at, target, path}, kind_);
    }
    return outsideBefore;
}

// Links that were there before the unpacking, or a file system that folds case, can make a
// target lead elsewhere than the archive's links say. Only what the unpacking wrote is removed;
// a link of the folder's own that it made lead outside is told, never touched.
std::optional<std::pair<LinkWalk::End, ArchiveLinks::Link>>
ArchiveLinks::removeOutside(const fs::path& base, const fs::path& root,
                            const Paths& outsideBefore) const {
    const OnDisk onDisk = DiskLinks::collect(base / root);
    const LinkWalk::Lookup lookup = [&onDisk](const std::string& path) {
        const auto it = onDisk.find(path);
        return it != onDisk.end() ? std::optional<std::string>(it->second) : std::nullopt;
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
    Paths written;
    for (const auto* kind : {&symbolic_, &hard_}) {
        for (const auto& link : *kind) {
            const std::optional<fs::path> relative = beneathRoot(link.clean, root);
            if (relative) {
                written.insert(relative->generic_string());
            }
            const LinkWalk::End end = walkOnDisk(relative);
            if (end == LinkWalk::End::beneath) {
                continue;
            }
            DiskLinks::removeName(base, link.clean);
            if (!refused) {
                refused.emplace(end, link);
            }
        }
    }
    for (const auto& [path, target] : onDisk) {
        if (refused || written.count(path) != 0 || outsideBefore.count(path) != 0) {
            continue;
        }
        const fs::path at(path);
        const LinkWalk::End end = walk.walk(at.parent_path(), target, 1);
        if (end != LinkWalk::End::beneath) {
            refused.emplace(end, Link{at, target, path});
        }
    }
    return refused;
}

void ArchiveLinks::confirmOnDisk(const fs::path& base, const fs::path& root,
                                 const Paths& outsideBefore) const {
    if (const auto refused = removeOutside(base, root, outsideBefore)) {
        refuseUnless(refused->first, refused->second, kind_);
    }
}

void ArchiveLinks::removeLeadingOutside(const fs::path& base, const fs::path& root,
                                        const Paths& outsideBefore) const {
    try {
        removeOutside(base, root, outsideBefore);
    } catch (const ArchiveError&) {
        // The folder could not be read again; the failure before is the one to report.
    }
}

} // namespace hn::cli
