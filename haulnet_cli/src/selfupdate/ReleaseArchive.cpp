#include "selfupdate/ReleaseArchive.h"

#include <filesystem>

namespace hn::cli {

ReleaseArchive::ReleaseArchive(const std::string& bytes, std::string topFolder)
    : archive_(bytes), top_(std::move(topFolder)) {}

void ReleaseArchive::check(const std::string& folder) const {
    // The top folder becomes the tool's folder, so that is the one links may not leave.
    archive_.check(folder, top_);
    for (const auto& name : archive_.memberNames()) {
        const std::filesystem::path path(name);
        auto first = path.begin();
        while (first != path.end() && (*first == "." || first->empty())) {
            ++first;
        }
        // "./" alone is the folder the archive was packed from (`tar -C staging .`).
        if (first == path.end()) {
            continue;
        }
        if (*first != top_) {
            throw ArchiveError("Unexpected member " + name + " outside " + top_);
        }
    }
}

void ReleaseArchive::unpackInto(const std::string& folder) const {
    check(folder);
    archive_.unpackInto(folder, {}, top_);
}

} // namespace hn::cli
