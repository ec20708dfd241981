#include "selfupdate/SelfUpdate.h"

#include "core/FatalError.h"
#include "core/Format.h"
#include "core/Leftovers.h"
#include "core/StopSignals.h"
#include "flow/VersionString.h"
#include "log/Logger.h"
#include "selfupdate/ReleaseArchive.h"
#include "selfupdate/ReleaseSignature.h"
#include "selfupdate/ReleaseVersion.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// The RELEASE file holds one short tag; its signature a few dozen characters.
constexpr std::size_t maxReleaseFileBytes = 4096;
constexpr std::size_t maxSignatureBytes = 1024;

std::string firstLineAscii(const std::string& body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (static_cast<unsigned char>(body[i]) > 0x7f) {
            throw NetError(format("'ascii' codec can't decode byte 0x%02x in position %zu",
                                  static_cast<unsigned char>(body[i]), i));
        }
    }
    std::string line = body.substr(0, body.find('\n'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
        line.pop_back();
    }
    return line;
}

std::string fetchLatestTag(HttpsClient& client, const URL& url) {
    logInfo("Retrieving RELEASE from master");
    if (url.release.empty()) {
        throw FatalError("Failed to retrieve RELEASE file: this build of haulnet-cli has no "
                         "code-hosting host configured");
    }
    std::string tag;
    try {
        HttpRequest request;
        request.maxBodyBytes = maxReleaseFileBytes;
        tag = firstLineAscii(client.get(url.release, request).body);
    } catch (const NetError& error) {
        throw FatalError(std::string("Failed to retrieve RELEASE file: ") + error.what());
    }
    if (!isValidReleaseTag(tag)) {
        throw FatalError("The latest release tag \"" + tag +
                         "\" is not a valid tag name (letters, digits, \".\", \"_\" and \"-\" "
                         "only). Self update aborted.");
    }
    return tag;
}

constexpr const char* versionForm = "numbers joined by dots, such as 1.4.2";

// Whether the release `tag` is to be installed over the `installed` one: false when it is the
// same release, true when it is newer. The signature covers the archive only, but the tag
// names the archive's one folder, so an old signed archive can be offered only under its own,
// older tag; refusing every tag that is not newer keeps a replayed archive from taking the
// tool back. A text that is no version cannot be told newer and is refused too, unless it is
// the installed text itself. Throws FatalError.
bool isNewerRelease(const std::string& tag, const std::string& installed) {
    if (tag == installed) {
        return false;
    }
    const auto latest = ReleaseVersion::parse(tag);
    if (!latest) {
        throw FatalError("The latest release tag \"" + tag + "\" is not a version (" + versionForm +
                         "), so it cannot be told newer than the installed " + installed +
                         ". Self update aborted; nothing was changed.");
    }
    const auto current = ReleaseVersion::parse(installed);
    if (!current) {
        throw FatalError("The installed RELEASE file holds \"" + installed +
                         "\", which is not a version (" + versionForm +
                         "), so a newer release cannot be told from an older one. Reinstall "
                         "haulnet-cli from a release archive. Self update aborted; nothing was "
                         "changed.");
    }
    if (*latest < *current) {
        throw FatalError("The latest release " + tag + " is older than the installed " + installed +
                         "; a self update never installs an older release. Self update "
                         "aborted; nothing was changed.");
    }
    return *latest != *current;
}

std::string decodeKey(const std::string& base64) {
    const auto key = decodeBase64(base64);
    if (base64.empty() || !key || key->size() != 32) {
        throw FatalError("This build of haulnet-cli has no valid release signing key, so "
                         "it cannot verify a release. Self update aborted.");
    }
    return *key;
}

void verifyArchive(HttpsClient& client, const std::string& archiveUrl, const std::string& archive,
                   const std::string& publicKey) {
    std::optional<std::string> signature;
    try {
        HttpRequest request;
        request.maxBodyBytes = maxSignatureBytes;
        signature = decodeBase64(client.get(archiveUrl + ".sig", request).body);
    } catch (const NetError& error) {
        throw FatalError("Failed to retrieve the signature of release asset " + archiveUrl + ": " +
                         error.what() + "\nSelf update aborted; nothing was changed.");
    }
    if (!signature || !verifyEd25519(publicKey, archive, *signature)) {
        throw FatalError("Release asset " + archiveUrl +
                         " does not match its signature; it was not unpacked.\n"
                         "Self update aborted; nothing was changed.");
    }
}

constexpr std::string_view unpackPrefix = ".haulnet-cli-update-";

bool isUnpackFolderName(std::string_view name) {
    return name.size() == unpackPrefix.size() + 6 &&
           Leftovers::isTemporaryName(name, unpackPrefix, 0, "");
}

// A fresh folder beside the installed files, so the final moves stay on one file system. A
// stop signal waits until it is gone, and a self-update sweeps away what killed ones left.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const fs::path& parent) {
        Leftovers::sweep(parent.string(), isUnpackFolderName, Leftovers::Kind::folder);
        std::string pattern = (parent / (std::string(unpackPrefix) + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw FatalError("Failed to unpack release asset file: " + pattern + ": " +
                             osErrorText(errno));
        }
        path_ = pattern;
        lock_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock_ >= 0) {
            Leftovers::holdAsLive(lock_);
        }
    }
    ~TemporaryFolder() {
        const int parent = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent >= 0) {
            Leftovers::removeTreeAt(parent, path_.filename().string());
            ::close(parent);
        }
        if (lock_ >= 0) {
            ::close(lock_);
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    // Destroyed last: a stop signal that came meanwhile ends the tool once the folder is gone.
    StopHeldBack heldBack_;
    fs::path path_;
    int lock_ = -1;
};

std::string systemErrorText(const std::system_error& error) {
    return osErrorText(error.code().value());
}

// Replaces the installed copy of a file with the unpacked one in one step.
void moveFile(const fs::path& file, const fs::path& destination) {
    logInfo(format("Copying %s as %s", file.c_str(), destination.c_str()));
    fs::rename(file, destination);
}

// Moves the unpacked tree over the installed one, every folder after its subfolders and each
// folder's entries in name order, so a run reads the same every time.
void moveTree(const fs::path& from, const fs::path& to) {
    std::vector<fs::directory_entry> entries(fs::directory_iterator(from), {});
    std::sort(entries.begin(), entries.end());
    std::vector<fs::path> files;
    for (const auto& entry : entries) {
        if (entry.is_directory() && !entry.is_symlink()) {
            moveTree(entry.path(), to / entry.path().filename());
        } else {
            files.push_back(entry.path());
        }
    }
    if (!fs::is_directory(to)) {
        logDebug(format("Creating directory %s", to.c_str()));
        fs::create_directories(to);
    }
    for (const auto& file : files) {
        moveFile(file, to / file.filename());
    }
    fs::remove(from);
}

// Moves the unpacked release `top` below `unpacked` over the installed tool in `programFolder`
// (the program, and `_internal` with RELEASE and the data files). RELEASE marks a finished
// update, so it is held back until every other file is in place: a move that fails on the way
// leaves the old RELEASE, and the next self-update installs the release again instead of
// finding a half-installed tool up to date.
void installTree(const fs::path& unpacked, const std::string& top, const fs::path& programFolder) {
    const fs::path releaseName = fs::path("_internal") / "RELEASE";
    const fs::path release = unpacked / top / releaseName;
    const fs::path heldBack = unpacked / "RELEASE";
    const bool hasRelease = fs::exists(fs::symlink_status(release));
    if (hasRelease) {
        fs::rename(release, heldBack);
    }
    moveTree(unpacked / top, programFolder);
    if (hasRelease) {
        moveFile(heldBack, programFolder / releaseName);
    }
}

} // namespace

bool isValidReleaseTag(std::string_view tag) {
    if (tag.empty() || tag == "." || tag == "..") {
        return false;
    }
    for (const char c : tag) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

void perform_self_update(Context& context, const SelfUpdateSettings& settings) {
    HttpsClient client(context.net);
    const std::string tag = fetchLatestTag(client, context.url);

    // scriptdir is `_internal/haulnet_cli` beside the program, and RELEASE sits in `_internal`,
    // where --version reads it; the release replaces the whole folder that holds the program.
    const fs::path toolFolder = fs::path(context.dir.scriptdir).parent_path();
    const fs::path programFolder = toolFolder.parent_path();
    const auto local = readFirstLine((toolFolder / "RELEASE").string());
    if (!local) {
        throw FatalError("'RELEASE' file doesn't exist. Self update aborted.");
    }
    if (!isNewerRelease(tag, *local)) {
        logInfo("Already up-to-date.");
        return;
    }

    const std::string publicKey = decodeKey(settings.publicKeyBase64);
    const std::string archiveUrl = context.url.rel_tarxz_tmpl(tag);
    logInfo(format("Retrieving release asset %s", archiveUrl.c_str()));
    std::string archive;
    try {
        HttpRequest request;
        request.maxBodyBytes = settings.maxArchiveBytes;
        archive = client.get(archiveUrl, request).body;
    } catch (const NetError& error) {
        throw FatalError(std::string("Failed to retrieve release asset file: ") + error.what());
    }
    verifyArchive(client, archiveUrl, archive, publicKey);

    const std::string top = "haulnet-cli-" + tag;
    logInfo(format("Unpacking archive %s", archiveUrl.c_str()));
    TemporaryFolder unpacked(toolFolder);
    try {
        ReleaseArchive(archive, top).unpackInto(unpacked.path().string());
    } catch (const ArchiveError& error) {
        throw FatalError(std::string("Failed to unpack release asset file: ") + error.what());
    }
    try {
        installTree(unpacked.path(), top, programFolder);
    } catch (const fs::filesystem_error& error) {
        throw FatalError("Failed to install the updated files: " + error.path1().string() + ": " +
                         systemErrorText(error) +
                         "\nThe installed RELEASE was kept, so the next self-update installs " +
                         tag + " again once this is mended.");
    }
    logInfo("Self update complete");
}

} // namespace hn::cli
