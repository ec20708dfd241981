#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hn::cli {

// A failed request. what() is the reason as the launcher's classifier expects it: libcurl's
// description of a network or TLS failure, or "HTTP Error <code>: <reason phrase>".
class NetError : public std::runtime_error {
public:
    explicit NetError(const std::string& message, long status = 0)
        : std::runtime_error(message), status_(status) {}
    // The HTTP status for a status failure, else 0.
    long status() const { return status_; }

private:
    long status_;
};

// Settings of every connection. TLS certificates and host names are always verified; the
// extra CA file (a build setting, empty for none) is trusted in addition to the system's.
struct NetSettings {
    std::string extraCaFile;
    long connectTimeoutSeconds = 30;
    // A transfer slower than lowSpeedBytesPerSecond for this long is aborted. There is no
    // total limit, so large archives on slow links still finish; a server that drips a few
    // bytes a second stays far below any real link and cannot keep the tool waiting.
    long stallTimeoutSeconds = 30;
    std::string userAgent = "haulnet-cli";
    long lowSpeedBytesPerSecond = 1024;
    // The largest file that download_files stores. A mod file is a few hundred MB; a body
    // past this, or past the Content-Length its answer gave, is cut off there instead of
    // filling the disk until the digest at its end refuses it.
    std::uint64_t maxFileBytes = std::uint64_t(4) << 30;
};

struct HttpResponse {
    long status = 0;
    std::string reason;                                       // the status line's phrase
    std::vector<std::pair<std::string, std::string>> headers; // of the last response, in order
    std::string body;                                         // empty for stream()
    std::string effectiveUrl;

    // The first header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
};

struct HttpRequest {
    bool followRedirects = true;
    // Any status other than 2xx is a NetError ("HTTP Error 404: Not Found"). Off: the
    // response is returned whatever its status (redirect handling by the caller).
    bool failOnHttpError = true;
    // A body larger than this is a NetError; nothing beyond it is kept.
    std::size_t maxBodyBytes = 64u << 20;
    std::vector<std::string> headers; // "Name: value"
};

// HTTPS GET over one libcurl handle. Consecutive requests to the same host reuse the
// connection (keep-alive). Only https:// addresses are accepted. Not thread-safe.
class HttpsClient {
public:
    explicit HttpsClient(NetSettings settings = {});
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    // The whole body in memory, bounded by maxBodyBytes.
    HttpResponse get(const std::string& url, const HttpRequest& request = {});

    // Streams the body: onHead gets the status and headers once before the first chunk;
    // onChunk gets every piece of the body as it arrives and returns false to abort (the
    // request then fails with NetError "Download aborted"). maxBodyBytes bounds the total.
    using HeadSink = std::function<void(const HttpResponse& head)>;
    using ChunkSink = std::function<bool(std::string_view chunk)>;
    HttpResponse stream(const std::string& url, const HttpRequest& request, const HeadSink& onHead,
                        const ChunkSink& onChunk);

    // Closes the connection; the next request opens a new one.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hn::cli
