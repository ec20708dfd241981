#include "net/Downloader.h"

#include "core/Format.h"
#include "log/Logger.h"
#include "net/DownloadPipeline.h"
#include "net/DownloadThrottle.h"
#include "net/DownloadedFileWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>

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

// A Location's path and query as curl sends them when it follows a redirect: a space becomes
// "%20" in the path and "+" in the query, and a control or non-ASCII byte its %XX form, so a
// server that answers with a raw space is followed as curl follows it.
std::string encodedAsCurlDoes(const std::string& target) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    bool query = false;
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        query = query || c == '?';
        if (c == ' ') {
            encoded += query ? "+" : "%20";
        } else if (byte < 0x20 || byte >= 0x7f) {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0f];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

// Where a redirect points. Only https is followed (a plain-text hop would let anyone on the
// way swap the file); a path without a host stays on the current one.
std::optional<RedirectTarget> redirectTarget(const std::string& location,
                                             const std::string& currentHost) {
    std::string rest = location.substr(0, location.find('#'));
    if (rest.starts_with("/") && !rest.starts_with("//")) {
        return RedirectTarget{currentHost, encodedAsCurlDoes(rest)};
    }
    constexpr std::string_view scheme = "https://";
    if (rest.size() <= scheme.size() ||
        !std::equal(scheme.begin(), scheme.end(), rest.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        })) {
        return std::nullopt;
    }
    rest.erase(0, scheme.size());
    const std::size_t pathStart = rest.find_first_of("/?");
    std::string host = rest.substr(0, pathStart);
    if (host.empty() || host.find('@') != std::string::npos) {
        return std::nullopt;
    }
    std::string path = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    if (path.starts_with("?")) {
        path.insert(0, "/");
    }
    return RedirectTarget{std::move(host), encodedAsCurlDoes(path)};
}

std::string shortened(const std::string& text, std::size_t limit) {
    return text.size() >= limit ? text.substr(0, limit - 4) + "..." : text;
}

std::optional<std::uint64_t> contentLength(const HttpResponse& head) {
    const auto text = head.header("Content-Length");
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> lastModified(const HttpResponse& head) {
    const auto date = head.header("Last-Modified");
    return date ? parseHttpDate(*date) : std::nullopt;
}

// The receiving side of one GET: the body of a 200 answer goes to the pipeline as it
// arrives; everything else about the file happens there.
class EntryDownload {
public:
    EntryDownload(DownloadPipeline& pipeline, long long throttleKiB, std::uint64_t maxFileBytes)
        : pipeline_(pipeline), throttleKiB_(throttleKiB), maxFileBytes_(maxFileBytes) {}

    // The answer to the GET; the body of a 200 answer is with the pipeline by then.
    HttpResponse fetch(HttpsClient& client, const std::string& url) {
        HttpRequest request;
        request.followRedirects = false;
        request.failOnHttpError = false;
        request.maxBodyBytes = static_cast<std::size_t>(
            std::min<std::uint64_t>(maxFileBytes_, std::numeric_limits<std::size_t>::max()));
        request.headers = {"Connection: keep-alive"};
        try {
            HttpResponse response = client.stream(
                url, request, [this](const HttpResponse& head) { open(head); },
                [this](std::string_view chunk) { return receive(chunk); });
            rethrowOwnFailure();
            return response;
        } catch (const NetError&) {
            if (opened_) {
                pipeline_.abandon(); // the partial body is dropped, the old copy kept
                opened_ = false;
            }
            rethrowOwnFailure();
            throw;
        }
    }

    // The whole body of a 200 answer is in; an empty body still makes an (empty) file.
    void complete(const HttpResponse& response) {
        if (!opened_) {
            open(response);
            rethrowOwnFailure();
        }
        pipeline_.close();
        opened_ = false;
    }

private:
    // Called from inside libcurl: nothing may escape, so a failure waits for fetch to return.
    void open(const HttpResponse& head) {
        if (head.status != 200 || opened_ || failure_) {
            return;
        }
        announced_ = contentLength(head);
        try {
            pipeline_.open(announced_, lastModified(head));
        } catch (...) {
            failure_ = std::current_exception();
            return;
        }
        opened_ = true;
        if (throttleKiB_ > 0) {
            throttle_.emplace(throttleKiB_);
        }
    }

    bool receive(std::string_view chunk) {
        if (failure_ || pipeline_.failed()) {
            return false; // this body or one before it cannot be stored: the rest is not wanted
        }
        if (!opened_) {
            return true; // the body of a redirect or an error answer
        }
        // A chunked or close-delimited body is not held to its Content-Length by libcurl.
        received_ += chunk.size();
        if (announced_ && received_ > *announced_) {
            failure_ =
                std::make_exception_ptr(NetError("the body is longer than its Content-Length of " +
                                                 std::to_string(*announced_) + " bytes"));
            return false;
        }
        try {
            pipeline_.append(chunk);
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
        if (throttle_) {
            throttle_->pace(chunk.size());
        }
        return true;
    }

    // A body past its length is the server's fault (a NetError: the next host may serve the
    // file); handing a body over fails otherwise only when memory runs out.
    void rethrowOwnFailure() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

    DownloadPipeline& pipeline_;
    long long throttleKiB_;
    std::uint64_t maxFileBytes_;
    bool opened_ = false;
    std::optional<std::uint64_t> announced_;
    std::uint64_t received_ = 0;
    std::optional<DownloadThrottle> throttle_;
    std::exception_ptr failure_;
};

// What every host of one download shares.
struct Transfer {
    const NetSettings& net;
    long long throttleKiB;
    DownloadPipeline& pipeline;
};

FileToStore fileToStore(const DownloadEntry& entry, const std::string& url, int number, int total) {
    const std::string name = std::filesystem::path(entry.destination).filename().string();
    return FileToStore{url, entry.destination,
                       shortened(format("[%d/%d] Get: ", number, total) + name, 49),
                       shortened(name, 67), entry.md5};
}

// Waits until the pipeline is done and drops the entries it stored, which come first in the
// list. False when the file after them failed: its result line and error are shown then.
bool settle(DownloadPipeline& pipeline, std::deque<DownloadEntry>& entries,
            DownloadCounter& numbers) {
    const DownloadPipeline::Outcome outcome = pipeline.drain();
    for (std::size_t i = 0; i < outcome.stored; ++i) {
        entries.pop_front();
        ++numbers.current;
    }
    return !outcome.failed;
}

// Requests the entries one after the other over one connection, each as soon as the body
// before it is in: the first `pending` entries are still with the pipeline.
bool downloadFrom(const Transfer& transfer, const std::string& host,
                  std::deque<DownloadEntry>& entries, DownloadCounter numbers, int depth) {
    DownloadPipeline& pipeline = transfer.pipeline;
    auto client = std::make_unique<HttpsClient>(transfer.net);
    std::size_t pending = 0;
    while (pending < entries.size() && !pipeline.failed()) {
        const DownloadEntry& entry = entries[pending];
        const std::string url = "https://" + host + entry.requestPath;
        pipeline.announce(
            fileToStore(entry, url, numbers.current + static_cast<int>(pending), numbers.total));

        EntryDownload download(pipeline, transfer.throttleKiB, transfer.net.maxFileBytes);
        HttpResponse response;
        try {
            response = download.fetch(*client, url);
        } catch (const NetError& error) {
            // A transfer cut short because an earlier file failed tells nothing new.
            if (settle(pipeline, entries, numbers)) {
                logError("Failed to download " + url + ": " + error.what());
            }
            return false;
        }

        if (response.status == 200) {
            download.complete(response);
            ++pending;
            continue;
        }
        if (!settle(pipeline, entries, numbers)) {
            return false;
        }
        pending = 0;
        if (!isRedirect(response.status)) {
            logError(
                format("Server %s responded with status code %ld.", host.c_str(), response.status));
            return false;
        }
        const auto location = response.header("Location").value_or("");
        const auto target = redirectTarget(location, host);
        if (!target) {
            logError("Failed to download " + url + ": the redirect to \"" + location +
                     "\" is not an https address");
            return false;
        }
        if (depth >= maxRedirectDepth) {
            logError("Failed to download " + url + ": more than " +
                     std::to_string(maxRedirectDepth) + " redirects");
            return false;
        }
        std::deque<DownloadEntry> single{{target->path, entry.destination, entry.md5}};
        if (!downloadFrom(transfer, target->host, single, numbers, depth + 1)) {
            return false;
        }
        entries.pop_front();
        ++numbers.current;
        // The redirect target's host had its own connection; the list's host gets a fresh
        // one for the files that follow.
        client = std::make_unique<HttpsClient>(transfer.net);
    }
    return settle(pipeline, entries, numbers) && entries.empty();
}

} // namespace

bool download_files(const NetSettings& net, long long throttleKiB, const std::string& host,
                    std::deque<DownloadEntry>& entries, std::optional<DownloadCounter> counter) {
    DownloadPipeline pipeline;
    const DownloadCounter numbers =
        counter.value_or(DownloadCounter{1, static_cast<int>(entries.size())});
    return downloadFrom(Transfer{net, throttleKiB, pipeline}, host, entries, numbers, 0);
}

} // namespace hn::cli
