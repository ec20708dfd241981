/*
 * Compares the mods folder with the service's file list, downloads what differs and works out
 * which game branch to ask for. update_mod fetches the list, queueOutdatedFiles turns it into a
 * queue by hashing the local copies, and download_files works that queue off, first with one host
 * and then with the other. determine_game_branch is independent of this and asks the web API only
 * for a downgrade. Update problems end in a FatalError, whereas a failed version query logs a
 * warning and leads to "public".
 */
#include "mods/ModUpdate.h"

#include "core/FatalError.h"
#include "core/Format.h"
#include "core/ParallelEach.h"
#include "log/Logger.h"
#include "net/Md5.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

namespace hn::cli {

namespace {

// The service's answers are small; anything larger is not a file list or version answer.
constexpr std::size_t maxFileListBytes = 16u << 20;
constexpr std::size_t maxVersionAnswerBytes = 100000 - 1;

std::string fetchDocument(const Context& ctx, const std::string& url, std::size_t maxBytes) {
    HttpsClient client(ctx.net);
    HttpRequest request;
    request.maxBodyBytes = maxBytes;
    return client.get(url, request).body;
}

// Two try blocks keep a failed transfer apart from a bad list; only the latter asks the user to
// report it.
std::vector<ModFile> fetchFileList(const Context& ctx) {
    std::string body;
    try {
        body = fetchDocument(ctx, ctx.url.listurl, maxFileListBytes);
    } catch (const NetError& error) {
        throw FatalError(std::string("Failed to download files.json: ") + error.what());
    }
    try {
        return parseFileList(body);
    } catch (const FileListError& error) {
        throw FatalError(std::string("Failed to parse files.json: ") + error.what() +
                         "\nPlease report an issue: " + ctx.url.issueurl);
    }
}

bool isCurrent(const std::filesystem::path& destination, const std::string& md5) {
    std::error_code error;
    // A missing file, a folder of that name or a failed lookup counts as outdated rather than as
    // an error; only a file that is there and cannot be read is fatal.
    if (!std::filesystem::is_regular_file(destination, error)) {
        return false;
    }
    try {
        return check_hash(destination, md5);
    } catch (const std::system_error& failure) {
        throw FatalError("Failed to read " + destination.string() + ": " +
                         osErrorText(failure.code().value()));
    }
}

void logQueue(const std::deque<DownloadEntry>& queue) {
    if (queue.empty()) {
        logDebug("No files to download");
        return;
    }
    std::string message = "Files to download:";
    for (const auto& entry : queue) {
        message += "\n  " + entry.requestPath;
    }
    logInfo(message);
}

} // namespace

std::string modRequestPath(std::string_view filePath) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string path = "/files";
    for (const char c : filePath) {
        // Unsigned, so that the shift gives an index from 0 to 15 even for bytes above 0x7f. "/a
        // b#1" becomes "/files/a%20b%231", and a "%" in a name becomes "%25", so it is not taken
        // for an escape.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            path += c;
        } else {
            path += '%';
            path += digits[byte >> 4];
            path += digits[byte & 0x0f];
        }
    }
    return path;
}

std::deque<DownloadEntry> queueOutdatedFiles(const std::string& moddir,
                                             const std::vector<ModFile>& files) {
    std::vector<DownloadEntry> entries;
    entries.reserve(files.size());
    for (const auto& file : files) {
        // The request keeps the path as listed while the destination is collapsed: "/a//b" is
        // asked for as "/files/a//b" and stored as a/b.
        entries.push_back({modRequestPath(file.filePath),
                           modDestination(moddir, file.filePath).string(), file.md5});
    }
    // One core hashes slower than a disk or the page cache delivers, so the files are read on
    // all of them; the queue and a read failure still come out as a plain loop would give them.
    std::vector<char> current(entries.size(), 0);
    parallelEach(entries.size(), availableCores(), [&](std::size_t i) {
        // Calls for different indexes overlap, and each writes its own char; std::vector<bool>
        // would pack neighbours into one byte and make these writes race.
        current[i] = isCurrent(entries[i].destination, entries[i].md5) ? 1 : 0;
    });
    // Collected in a second pass so that the queue follows the list, not the order in which the
    // hashing finished.
    std::deque<DownloadEntry> queue;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (current[i] == 0) {
            queue.push_back(std::move(entries[i]));
        }
    }
    return queue;
}

void update_mod(Context& ctx) {
    const std::string moddir = ctx.args.moddir.value_or(ctx.dir.default_moddir);
    logDebug(format("Creating directory %s if it doesn't exist", moddir.c_str()));
    std::error_code error;
    std::filesystem::create_directories(moddir, error);
    if (error) {
        throw FatalError("Failed to create directory " + moddir + ": " +
                         osErrorText(error.value()));
    }

    const auto files = fetchFileList(ctx);
    std::deque<DownloadEntry> queue;
    try {
        queue = queueOutdatedFiles(moddir, files);
    } catch (const UnsafeModPath& unsafe) {
        throw FatalError(unsafe.what());
    }
    logQueue(queue);
    if (queue.empty()) {
        return;
    }
    const long long throttle = ctx.args.download_throttle;
    if (download_files(ctx.net, throttle, ctx.url.dlurl, queue)) {
        return;
    }
    // The same queue is used again: if 7 of 10 files arrived from the first host, this call gets
    // just the other 3.
    if (download_files(ctx.net, throttle, ctx.url.dlurlalt, queue)) {
        return;
    }
    throw FatalError("Failed to download mod files.");
}

std::optional<SupportedGameVersions> get_supported_game_versions(const Context& ctx) {
    nlohmann::json answer;
    try {
        answer =
            nlohmann::json::parse(fetchDocument(ctx, ctx.url.haulnet_api, maxVersionAnswerBytes));
    } catch (const std::exception& error) {
        logWarning(format("Failed to get information via Haulnet Web API: %s", error.what()));
        return std::nullopt;
    }
    const auto text = [&](const char* name) -> std::optional<std::string> {
        // contains is asked before answer[name], which would add a null member to an object that
        // lacks it.
        if (!answer.is_object() || !answer.contains(name) || !answer[name].is_string()) {
            return std::nullopt;
        }
        std::string value = answer[name].get<std::string>();
        std::erase(value, 's');
        return value;
    };
    auto ets2 = text("supported_game_version");
    auto ats = text("supported_ats_game_version");
    // One missing version spoils the whole answer, as the caller may need either.
    if (!ets2 || !ats) {
        logWarning("Haulnet Web API returned the JSON that doesn't contain supported game "
                   "versions.");
        return std::nullopt;
    }
    return SupportedGameVersions{std::move(*ets2), std::move(*ats)};
}

std::string determine_game_branch(const Context& ctx) {
    if (ctx.args.beta) {
        return *ctx.args.beta;
    }
    if (!ctx.args.downgrade) {
        return "public";
    }
    const auto versions = get_supported_game_versions(ctx);
    if (!versions) {
        return "public";
    }
    const std::string& version = ctx.args.ats ? versions->ats : versions->ets2;
    const auto firstDot = version.find('.');
    if (firstDot == std::string::npos) {
        return "public";
    }
    // For "1.49.2" the dots are at 1 and 4, so the minor part is 4 - 1 - 1 = 2 characters and the
    // result is "temporary_1_49"; "1.49" has no second dot, so the rest of the text is taken.
    const auto secondDot = version.find('.', firstDot + 1);
    return "temporary_" + version.substr(0, firstDot) + "_" +
           version.substr(firstDot + 1, secondDot == std::string::npos ? std::string::npos
                                                                       : secondDot - firstDot - 1);
}

} // namespace hn::cli
