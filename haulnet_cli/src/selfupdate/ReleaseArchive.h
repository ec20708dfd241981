#pragma once

#include "archive/SafeArchive.h"

#include <string>

namespace hn::cli {

// An xz-compressed tar release archive held in memory, whose members all live in one top
// folder ("haulnet-cli-" + tag). The member checks and the unpacking are SafeArchive's.
class ReleaseArchive {
public:
    ReleaseArchive(const std::string& bytes, std::string topFolder);

    // SafeArchive's checks for `folder`, and every member under the top folder. Throws
    // ArchiveError naming the first bad member.
    void check(const std::string& folder) const;

    // check(), then unpacks every member below folder (which must exist and be empty).
    void unpackInto(const std::string& folder) const;

private:
    SafeArchive archive_;
    std::string top_;
};

} // namespace hn::cli
