/*
 * Fetches a queue of files over HTTPS from one host, front to back, computing the MD5 of each body
 * while it is stored. downloadFrom runs the loop: an EntryDownload streams the answer into a
 * DownloadedFileWriter, then the status decides between a redirect, an error and the MD5 check. An
 * entry leaves the queue only once its file is stored and matches, so after a false return the
 * queue holds what is still to be fetched. Trouble with the host gives false and lets the caller
 * try another, while a local disk failure is thrown as FatalError.
 */
#include "mods/Downloader.h"

#include "core/Environment.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "log/Logger.h"
#include "mods/DownloadedFileWriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace hn::cli {

namespace {

// A redirect chain longer than this is a loop or a misconfigured host.
constexpr int maxRedirectDepth = 5;

struct RedirectTarget {
    std::string host;
    std::string path; // with "?" and the query when there is one
};

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where a redirect points. Only https is followed (a plain-text hop would let anyone on the
// way swap the file); a path without a host stays on the current one.
std::optional<RedirectTarget> redirectTarget(const std::string& location,
                                             const std::string& currentHost) {
    std::string rest = location.substr(0, location.find('#'));
    if (rest.starts_with("/") && !rest.starts_with("//")) {
        return RedirectTarget{currentHost, rest};
    }
    constexpr std::string_view scheme = "https://";
    // The size test comes first because std::equal reads eight characters of rest without checking
    // its end. The scheme is compared without regard to case; "//host/x", a bare "x" and an empty
    // Location are all refused here.
    if (rest.size() <= scheme.size() ||
        !std::equal(scheme.begin(), scheme.end(), rest.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        })) {
        return std::nullopt;
    }
    rest.erase(0, scheme.size());
    // What follows the scheme is cut at the first "/" or "?": "host?x=1" gives the host "host" and
    // the path "/?x=1", and "host" alone gets the path "/".
    const std::size_t pathStart = rest.find_first_of("/?");
    std::string host = rest.substr(0, pathStart);
    if (host.empty() || host.find('@') != std::string::npos) {
        return std::nullopt;
    }
    std::string path = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    if (path.starts_with("?")) {
        path.insert(0, "/");
    }
    return RedirectTarget{std::move(host), std::move(path)};
}

// The result is always shorter than limit: with 49, a text of 48 characters stays whole and one of
// 49 becomes 45 characters plus "...", 48 in all. A limit below 4 would make limit - 4 wrap
// around.
std::string shortened(const std::string& text, std::size_t limit) {
    return text.size() >= limit ? text.substr(0, limit - 4) + "..." : text;
}

// The carriage return goes back to the left edge of the terminal line, and padding to 67 + 12 = 79
// columns overwrites progress text left there.
void printResult(const std::string& name, const char* result) {
    std::fputs(format("\r%-67s%12s\n", name.c_str(), result).c_str(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void failToWrite(const std::string& destination, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
        throw FatalError("Failed to write " + destination + ": " +
                         osErrorText(error.code().value()));
    } catch (const std::exception& error) {
        throw FatalError("Failed to write " + destination + ": " + error.what());
    }
}

// One attempt at one entry: fetch first, then finish if the status is 200. It keeps a reference to
// the entry, which must stay in its queue while these methods are used. failure_ holds the first
// write error until fetch can throw it.
class EntryDownload {
public:
    EntryDownload(const DownloadEntry& entry, std::string label, long long throttleKiB)
        : entry_(entry), label_(std::move(label)), throttleKiB_(throttleKiB) {}

    // The answer to the GET; the body of a 200 answer is in the file by then.
    HttpResponse fetch(HttpsClient& client, const std::string& url) {
        HttpRequest request;
        request.follow_redirects = false;
        request.fail_on_http_error = false;
        request.max_body_bytes = std::numeric_limits<std::size_t>::max();
        request.headers = {"Connection: keep-alive"};
        try {
            HttpResponse response = client.stream(
                url, request, [this](const HttpResponse& head) { open(head); },
                [this](std::string_view chunk) { return write(chunk); });
            // A failed open or write shows only in failure_, so it is looked at even when stream
            // returned normally.
            if (failure_) {
                failToWrite(entry_.destination, failure_);
            }
            return response;
        } catch (const NetError&) {
            // The disk is asked before the network is blamed: a write failure becomes a
            // FatalError, and only without one does the NetError go on to downloadFrom, which
            // returns false for it.
            settleWrites();
            if (failure_) {
                failToWrite(entry_.destination, failure_);
            }
            throw;
        }
    }

    // The MD5 of the stored body; an empty body still makes an (empty) file.
    std::string finish(const HttpResponse& response) {
        try {
            if (!writer_) {
                writer_.emplace(entry_.destination, response, label_, throttleKiB_);
            }
            return writer_->finish();
        } catch (...) {
            failToWrite(entry_.destination, std::current_exception());
        }
    }

private:
    // Called from inside libcurl: nothing may escape, so failures wait for fetch to return.
    void open(const HttpResponse& head) {
        // Only a 200 body belongs in the file: opening it truncates what is there, which a
        // redirect or an error answer must not do.
        if (head.status != 200 || writer_ || failure_) {
            return;
        }
        try {
            writer_.emplace(entry_.destination, head, label_, throttleKiB_);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    // The file is written in the background: a write failure that had not shown yet when the
    // connection broke still counts first, as another host would not fix it.
    void settleWrites() {
        if (!writer_ || failure_) {
            return;
        }
        try {
            writer_->flush();
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    bool write(std::string_view chunk) {
        if (failure_) {
            return false;
        }
        if (!writer_) {
            return true; // the body of a redirect or an error answer
        }
        try {
            writer_->write(chunk);
            return true;
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
    }

    const DownloadEntry& entry_;
    std::string label_;
    long long throttleKiB_;
    std::optional<DownloadedFileWriter> writer_;
    std::exception_ptr failure_;
};

void createFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw FatalError("Failed to create directory " + folder.string() + ": " +
                         osErrorText(error.value()));
    }
}

bool downloadFrom(const NetSettings& net, long long throttleKiB, const std::string& host,
                  std::deque<DownloadEntry>& entries, std::optional<DownloadCounter> counter,
                  int depth) {
    // Without a counter the numbering starts over with what is left: if 3 of 10 files came from
    // the first host, the next one begins at [1/7].
    DownloadCounter numbers =
        counter.value_or(DownloadCounter{1, static_cast<int>(entries.size())});
    auto client = std::make_unique<HttpsClient>(net);
    while (!entries.empty()) {
        const DownloadEntry& entry = entries.front();
        const std::filesystem::path destination(entry.destination);
        const std::string name = destination.filename().string();
        const std::string label =
            shortened(format("[%d/%d] Get: ", numbers.current, numbers.total) + name, 49);
        const std::string shownName = shortened(name, 67);
        const std::string url = "https://" + host + entry.request_path;
        log_debug("Downloading file " + url + " to " + destination.parent_path().string());
        createFolder(destination.parent_path());

        EntryDownload download(entry, label, throttleKiB);
        HttpResponse response;
        try {
            response = download.fetch(*client, url);
        } catch (const NetError& error) {
            log_error("Failed to download " + url + ": " + error.what());
            return false;
        }

        if (isRedirect(response.status)) {
            const auto location = response.header("Location").value_or("");
            const auto target = redirectTarget(location, host);
            if (!target) {
                log_error("Failed to download " + url + ": the redirect to \"" + location +
                          "\" is not an https address");
                return false;
            }
            // depth counts the redirects already followed for this entry, so five are followed and
            // the sixth is refused.
            if (depth >= maxRedirectDepth) {
                log_error("Failed to download " + url + ": more than " +
                          std::to_string(maxRedirectDepth) + " redirects");
                return false;
            }
            // The nested queue holds a copy with a new path but the same destination and MD5, so
            // if the redirect target fails, the original entry is still there for another host.
            std::deque<DownloadEntry> single{{target->path, entry.destination, entry.md5}};
            if (!downloadFrom(net, throttleKiB, target->host, single, numbers, depth + 1)) {
                return false;
            }
            // entry refers to the front of the queue and is gone after pop_front, so nothing below
            // may use it.
            entries.pop_front();
            ++numbers.current;
            // The redirect target's host had its own connection; the list's host gets a
            // fresh one for the files that follow.
            client = std::make_unique<HttpsClient>(net);
            continue;
        }
        if (response.status != 200) {
            log_error(
                format("Server %s responded with status code %ld.", host.c_str(), response.status));
            return false;
        }
        // On a mismatch the file stays on disk, but its entry stays queued too, and the next
        // attempt truncates the file and writes it anew.
        if (download.finish(response) != entry.md5) {
            printResult(shownName, "MD5 MISMATCH");
            log_error("MD5 mismatch for " + entry.destination);
            return false;
        }
        printResult(shownName, "[    OK    ]");
        entries.pop_front();
        ++numbers.current;
    }
    return true;
}

} // namespace

bool download_files(const NetSettings& net, long long throttleKiB, const std::string& host,
                    std::deque<DownloadEntry>& entries, std::optional<DownloadCounter> counter) {
    return downloadFrom(net, throttleKiB, host, entries, counter, 0);
}

} // namespace hn::cli
