#pragma once

#include <optional>
#include <string>

namespace hn::cli {

// A copy of Steam's libraryfolders.vdf taken before a SteamCMD login, which rewrites the
// file, and put back once: as soon as SteamCMD has logged in, or when it ends without that.
class LibraryFoldersBackup {
public:
    // Copies `file` (with its times and permissions) to `file` + ".haulnet-cli.bak". No
    // backup when the file does not exist or the copy fails (a warning).
    static LibraryFoldersBackup make(const std::optional<std::string>& file);

    // Copies the backup back over the file and removes it, once: afterwards restored() is true,
    // also when there was no backup to put back, and a later call does nothing.
    void restore();

    bool exists() const { return backup_.has_value(); }
    bool restored() const { return restored_; }

private:
    std::string file_;
    std::optional<std::string> backup_;
    bool restored_ = false;
};

} // namespace hn::cli
