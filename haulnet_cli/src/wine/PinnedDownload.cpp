/*
 * Keeps helper files tied to a fixed MD5. A file already in place is accepted by its digest alone;
 * otherwise its folder is created and the download is handed the same digest. Each failure on that
 * way ends in a FatalError, so a normal return means the file can be used.
 */
#include "wine/PinnedDownload.h"

#include "core/Environment.h"
#include "core/FatalError.h"
#include "log/Logger.h"
#include "net/Downloader.h"
#include "net/Md5.h"

#include <filesystem>
#include <system_error>

namespace hn::cli {

bool hasPinnedDigest(const std::string& path, const std::string& md5) {
    std::error_code error;
    // The empty digest is refused before the file is touched. The error code keeps a failed lookup
    // from throwing, so it simply counts as no match.
    if (md5.empty() || !std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    try {
        return check_hash(path, md5);
    } catch (const std::system_error&) {
        return false;
    }
}

void ensurePinnedFile(const Context& ctx, const PinnedFile& file) {
    if (hasPinnedDigest(file.path, file.md5)) {
        logDebug(file.name + " is present, MD5 is OK.");
        return;
    }
    logDebug("Downloading " + file.name);
    if (file.md5.empty() || ctx.url.code_host.empty() || file.requestPath.empty()) {
        // Code we cannot verify is never run, so a build without a pinned digest or address
        // cannot fetch it.
        throw FatalError("Failed to download " + file.name +
                         ": this build has no pinned address and MD5 for it");
    }
    const std::filesystem::path folder = std::filesystem::path(file.path).parent_path();
    std::error_code error;
    // An already existing folder is no error here, which is why the error code is tested and not
    // the returned bool.
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw FatalError("Failed to download " + file.name + ": cannot create " + folder.string() +
                         ": " + osErrorText(error.value()));
    }
    std::deque<DownloadEntry> entries{{file.requestPath, file.path, file.md5}};
    if (!download_files(ctx.net, ctx.args.download_throttle, ctx.url.code_host, entries)) {
        throw FatalError("Failed to download " + file.name);
    }
}

} // namespace hn::cli
