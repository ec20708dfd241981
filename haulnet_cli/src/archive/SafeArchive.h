#pragma once

#include "archive/MappedBuffer.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hn::cli {

class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string& message) : std::runtime_error(message) {}

    // For a member that would lead outside the folder; `kind` is "tar archive" or "zip archive".
    static ArchiveError traversal(const std::string& kind, const std::string& what) {
        return ArchiveError("Attempted path traversal in " + kind + ": " + what);
    }
};

// Whether `path` lies inside `folder` (the folder itself included): both made absolute and
// lexically normal, then compared by whole components, so "/x/steamcmd-evil" is not inside
// "/x/steamcmd".
bool is_within_directory(const std::string& path, const std::string& folder);

// An archive held in memory: a tar (plain, gzip- or xz-compressed) or a zip. A compressed tar
// is inflated once, into memory, so that every member can be checked before anything is
// written and the members are then written without a second decompression.
//
// The checks, for every member: a relative name without "..", inside the target folder; a
// file, folder or link (no device, fifo or socket); a hard link naming a member path by the
// same rules, and no symbolic link; a symbolic link whose target is relative and stays inside
// the folder, followed through the archive's other links as the system would follow it (see
// LinkWalk), without a loop or a path longer than the system allows, and all the links together
// along a bounded length of paths; at most 200,000 members, and their data together no more
// than the unpacked bound, a zip's as a tar's.
// Set-user, set-group and sticky bits are never written, whatever the archive says, nor is a
// folder wider than 0755; nothing is written through a link on disk. The links already in the
// folder are followed with the archive's, so no archive makes one of them lead outside; after
// the writing, also when it failed, every link in the folder and every hard-linked name written
// is followed again on disk, and a written one that leads outside is removed, through
// descriptors only, so that a link on disk never leads the removal elsewhere.
class SafeArchive {
public:
    // Decides which members are written (by their name in the archive); empty: all.
    using MemberFilter = std::function<bool(std::string_view name)>;

    // `maxUnpackedBytes` bounds the inflated tar, and the bytes written of a tar's or zip's
    // members; `maxMembers` the members every pass reads. Throws ArchiveError for an archive
    // that cannot be read or that inflates beyond the bound.
    explicit SafeArchive(std::string bytes, std::size_t maxUnpackedBytes = 1u << 30,
                         std::size_t maxMembers = 200'000);
    SafeArchive(const SafeArchive&) = delete; // plain_ may view given_
    SafeArchive& operator=(const SafeArchive&) = delete;

    // The member names in archive order.
    std::vector<std::string> memberNames() const;

    // Checks every member for unpacking into `folder`; throws ArchiveError naming the first
    // bad one ("Attempted path traversal in tar archive: " + name for one that would leave
    // the folder, "zip archive" for a zip). Writes nothing. With `linkFolder` (a folder below
    // `folder`, the place of a tree that is moved elsewhere once unpacked) every link must stay
    // inside that one.
    void check(const std::string& folder, const std::string& linkFolder = {}) const;

    // check(), then writes the members `select` accepts below `folder` (which must exist).
    // Returns how many were written. Throws ArchiveError; a written link that leads outside
    // the folder (or linkFolder) on disk is removed before that, and before any other failure.
    std::size_t unpackInto(const std::string& folder, const MemberFilter& select = {},
                           const std::string& linkFolder = {}) const;

private:
    std::string given_;
    MappedBuffer inflated_;
    // The tar or zip itself: inflated, or as given when it was not compressed.
    std::string_view plain_;
    std::size_t maxMembers_;
    std::size_t maxUnpackedBytes_;
    std::string kind_; // "tar archive" or "zip archive", for the errors
};

// Unpacks a tar archive (plain or compressed) into `folder` after checking every member.
void check_and_unpack_tar(std::string archive, const std::string& folder);

} // namespace hn::cli
