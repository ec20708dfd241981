#pragma once

#include <stdexcept>
#include <string>

namespace hn::cli {

class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string& message) : std::runtime_error(message) {}
};

// An xz-compressed tar release archive held in memory, whose members all live in one top
// folder ("haulnet-cli-" + tag).
class ReleaseArchive {
public:
    ReleaseArchive(const std::string& bytes, std::string topFolder);

    // Checks every member before anything is written: a relative path without "..", under the
    // top folder, a file, folder or link, and links that stay inside the top folder. Throws
    // ArchiveError naming the first bad member ("Attempted path traversal in tar archive" for
    // a path that would leave the folder).
    void check() const;

    // check(), then unpacks every member below folder (which must exist and be empty): no
    // set-user, set-group or sticky bits. Throws ArchiveError.
    void unpackInto(const std::string& folder) const;

private:
    const std::string& bytes_;
    std::string top_;
};

} // namespace hn::cli
