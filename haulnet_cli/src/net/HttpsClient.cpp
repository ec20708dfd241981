/*
 * Performs HTTPS GET requests through one reusable libcurl handle. Both get and stream end in
 * Impl::perform, which clears the per-request state, sets every option again and runs the
 * transfer. While it runs, libcurl calls back into onHeaderLine and onBody, which fill the
 * response or pass the body to the caller's sinks. The callbacks report their own refusals through
 * flags, which perform turns into NetError once libcurl has returned. The per-request fields live
 * in Impl, so a client can run only one request at a time.
 */
#include "net/HttpsClient.h"

#include "core/CurlApi.h"
#include "core/SslApi.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <openssl/x509.h>

namespace hn::cli {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 may have,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips the line ending that libcurl leaves on header lines as well as blanks; text of nothing
// but whitespace becomes empty.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

void initCurlOnce() {
    // The flag is shared by all clients in the process, so global initialisation runs once even
    // when several clients open at the same time.
    static std::once_flag once;
    std::call_once(once, [] { CurlApi::get().global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

struct HttpsClient::Impl {
    NetSettings settings;
    CURL* curl = nullptr;
    // Loaded before a transfer that trusts the extra CA file: the TLS callback runs inside
    // libcurl and must not fail to load anything.
    const SslApi* ssl = nullptr;

    // Per request.
    HttpResponse response;
    const HttpRequest* request = nullptr;
    const HeadSink* onHead = nullptr;
    const ChunkSink* onChunk = nullptr;
    bool headDelivered = false;
    bool tooLarge = false;
    bool aborted = false;
    std::size_t received = 0;

    static std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const std::string_view line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a redirect or a 100 Continue): its headers replace the
            // earlier ones.
            impl->response.headers.clear();
            // The reason is whatever follows the second space: in "HTTP/1.1 404 Not Found" the
            // spaces are at 8 and 12, which leaves "Not Found". A status line without a phrase
            // gives an empty reason.
            const auto firstSpace = line.find(' ');
            const auto secondSpace =
                firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
            impl->response.reason =
                secondSpace == std::string_view::npos ? "" : trimmed(line.substr(secondSpace + 1));
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            impl->response.headers.emplace_back(trimmed(line.substr(0, colon)),
                                                trimmed(line.substr(colon + 1)));
        }
        // libcurl takes any other count as a failure and ends the transfer, so lines that were
        // ignored, such as the blank one after the headers, are reported as consumed too.
        return size * count;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const std::size_t n = size * count;
        // Tested before anything is stored, so a piece that crosses the limit is refused whole.
        // With a limit of 100 and 90 received, a piece of 20 makes 110 and is dropped. Returning 0
        // makes libcurl stop, and tooLarge tells perform why.
        if (impl->received + n > impl->request->maxBodyBytes) {
            impl->tooLarge = true;
            return 0;
        }
        impl->received += n;
        if (impl->onChunk == nullptr) {
            impl->response.body.append(data, n);
            return n;
        }
        if (!impl->headDelivered) {
            // perform fills in the status only after the transfer, but the head sink needs it now,
            // before the first chunk.
            CurlApi::get().easy_getinfo(impl->curl, CURLINFO_RESPONSE_CODE, &impl->response.status);
            impl->headDelivered = true;
            if (*impl->onHead) {
                (*impl->onHead)(impl->response);
            }
        }
        if (!(*impl->onChunk)(std::string_view(data, n))) {
            impl->aborted = true;
            return 0;
        }
        return n;
    }

    // Trusts the extra CA file on top of the system's store, so a build can add its own
    // certificate authority without giving up the public ones.
    static CURLcode onSslContext(CURL*, void* sslContext, void* self) {
        auto* impl = static_cast<Impl*>(self);
        X509_STORE* store = impl->ssl->ctx_get_cert_store(static_cast<SSL_CTX*>(sslContext));
        // A CA file that cannot be loaded fails the connection, and so the request, instead of
        // going on with the system's store alone.
        if (X509_STORE_load_locations(store, impl->settings.extraCaFile.c_str(), nullptr) != 1) {
            return CURLE_SSL_CACERT_BADFILE;
        }
        return CURLE_OK;
    }

    void open() {
        initCurlOnce();
        curl = CurlApi::get().easy_init();
        if (curl == nullptr) {
            throw NetError("Failed to initialise the HTTPS client");
        }
    }

    HttpResponse perform(const std::string& url, const HttpRequest& req, const HeadSink* head,
                         const ChunkSink* chunk) {
        // A build whose hosts were left empty makes addresses without a host; say
        // so instead of letting libcurl report a malformed address.
        if (url.empty() || url.rfind("https:///", 0) == 0) {
            throw NetError("This build of haulnet-cli has no host configured for this address "
                           "(the HN_CLI_*_HOST build settings): " +
                           (url.empty() ? std::string("(none)") : url));
        }
        if (url.rfind("https://", 0) != 0) {
            throw NetError("Refusing a non-HTTPS address: " + url);
        }
        if (curl == nullptr) {
            open();
        }
        const CurlApi& api = CurlApi::get();
        response = HttpResponse{};
        request = &req;
        onHead = head;
        onChunk = chunk;
        headDelivered = tooLarge = aborted = false;
        received = 0;

        // Clears the options of the previous request but keeps the handle's open connections,
        // which is what lets the next request reuse one. Anything a request depends on must
        // therefore be set again below.
        api.easy_reset(curl);
        char errorBuffer[CURL_ERROR_SIZE] = {};
        api.easy_setopt(curl, CURLOPT_URL, url.c_str());
        api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        // The prefix test above sees only the first address; this holds redirect targets to https
        // too.
        api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, req.followRedirects ? 1L : 0L);
        api.easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.extraCaFile.empty()) {
            ssl = &SslApi::get();
            api.easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Impl::onSslContext);
            api.easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
        }
        api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
        api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond);
        api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.stallTimeoutSeconds);
        api.easy_setopt(curl, CURLOPT_USERAGENT, settings.userAgent.c_str());
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // As curl's own tool asks: a large body then arrives in a sixth of the pieces of
        // libcurl's default, each of which costs a call and a hand-over downstream.
        api.easy_setopt(curl, CURLOPT_BUFFERSIZE, 100L * 1024);
        api.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::onHeaderLine);
        api.easy_setopt(curl, CURLOPT_HEADERDATA, this);
        api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        api.easy_setopt(curl, CURLOPT_WRITEDATA, this);
        // libcurl keeps a pointer to this list instead of copying it, so it is freed only after
        // easy_perform.
        curl_slist* headerList = nullptr;
        for (const auto& line : req.headers) {
            headerList = api.slist_append(headerList, line.c_str());
        }
        api.easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

        const CURLcode code = api.easy_perform(curl);
        api.slist_free_all(headerList);
        api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        if (char* effective = nullptr;
            api.easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
            response.effectiveUrl = effective;
        }
        // The flags come before the result code: a callback that returned 0 shows up in libcurl
        // only as a general write error, which would hide the real reason.
        if (tooLarge) {
            throw NetError("Response from " + url + " is larger than " +
                           std::to_string(req.maxBodyBytes) + " bytes");
        }
        if (aborted) {
            throw NetError("Download aborted");
        }
        if (code != CURLE_OK) {
            std::string text = api.easy_strerror(code);
            if (errorBuffer[0] != '\0') {
                text += ": ";
                text += trimmed(errorBuffer);
            }
            throw NetError(text);
        }
        // Redirects count as errors here too, so a caller that handles a 302 itself must turn off
        // both followRedirects and failOnHttpError. In stream, the body of an error answer has
        // already gone to onChunk by now, so a sink that must not store it has to look at the
        // status given to onHead.
        if (req.failOnHttpError && (response.status < 200 || response.status > 299)) {
            throw NetError("HTTP Error " + std::to_string(response.status) + ": " + response.reason,
                           response.status);
        }
        // For get both sinks are null, so chunk is tested before head is dereferenced.
        if (chunk != nullptr && !headDelivered && *head) {
            (*head)(response); // an empty body still tells the caller the status
        }
        return std::move(response);
    }
};

HttpsClient::HttpsClient(NetSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
}

HttpsClient::~HttpsClient() {
    reset();
}

HttpResponse HttpsClient::get(const std::string& url, const HttpRequest& request) {
    return impl_->perform(url, request, nullptr, nullptr);
}

HttpResponse HttpsClient::stream(const std::string& url, const HttpRequest& request,
                                 const HeadSink& onHead, const ChunkSink& onChunk) {
    return impl_->perform(url, request, &onHead, &onChunk);
}

// Cleaning up the handle closes the connections it kept. The null pointer makes the next perform
// open a new handle and lets reset be called again without effect, as the destructor may do.
void HttpsClient::reset() {
    if (impl_ && impl_->curl != nullptr) {
        CurlApi::get().easy_cleanup(impl_->curl);
        impl_->curl = nullptr;
    }
}

} // namespace hn::cli
