/*
 * Copies one file aside and later puts it back, at most once per object. make() returns an object
 * that either knows both paths or, when nothing was copied, has an empty backup_. restore() reads
 * that state, so callers can call it without asking whether a copy was taken. File system errors
 * become warnings here, which lets the surrounding SteamCMD run go on.
 */
#include "steamcmd/LibraryFoldersBackup.h"

#include "core/CopyOver.h"
#include "core/Environment.h"
#include "core/Format.h"
#include "log/Logger.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// Copies the bytes, the permissions and the access and modification times.
void copyWithTimes(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    struct stat info {};
    if (::stat(from.c_str(), &info) != 0) {
        throw fs::filesystem_error("stat", from, std::error_code(errno, std::generic_category()));
    }
    // The mask drops the file type bits: a regular file's st_mode of 0100644 becomes 0644.
    fs::permissions(to, static_cast<fs::perms>(info.st_mode & 07777));
    // Times are set after the copy, because writing the target gives it a new modification time.
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (::utimensat(AT_FDCWD, to.c_str(), times, 0) != 0) {
        throw fs::filesystem_error("utimensat", to,
                                   std::error_code(errno, std::generic_category()));
    }
}

std::string reason(const std::system_error& error) {
    return osErrorText(error.code().value());
}

} // namespace

LibraryFoldersBackup LibraryFoldersBackup::make(const std::optional<std::string>& file) {
    LibraryFoldersBackup backup;
    std::error_code ec;
    // With the error_code overload a failed query counts as "no regular file" instead of throwing.
    if (!file || !fs::is_regular_file(*file, ec)) {
        return backup;
    }
    backup.file_ = *file;
    const std::string copy = *file + ".haulnet-cli.bak";
    try {
        copyOver(*file, copy, true);
        backup.backup_ = copy;
        logInfo(format("Backed up %s -> %s", file->c_str(), copy.c_str()));
    } catch (const std::system_error& error) {
        logWarning(format("Failed to back up %s: %s", file->c_str(), reason(error).c_str()));
    }
    return backup;
}

void LibraryFoldersBackup::restore() {
    if (restored_) {
        return;
    }
    // Set before the copying, so an empty or failed restore also counts as done.
    restored_ = true;
    if (!backup_) {
        return;
    }
    try {
        copyWithTimes(*backup_, file_);
        logInfo(format("Restored %s from %s", file_.c_str(), backup_->c_str()));
    } catch (const fs::filesystem_error& error) {
        logWarning(format("Failed to restore %s from %s: %s", file_.c_str(), backup_->c_str(),
                          reason(error).c_str()));
    }
    std::error_code ignored;
    if (fs::remove(*backup_, ignored)) {
        logInfo(format("Removed %s", backup_->c_str()));
    }
}

} // namespace hn::cli
