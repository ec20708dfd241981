#pragma once

#include "kit/RecordedRequest.h"
#include "kit/Response.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hn::testkit {

// A local HTTPS/1.1 server on 127.0.0.1 for tests, serving on its own threads (one per
// connection). It speaks TLS 1.2+ with a certificate from TestCertificates::shared() and offers
// only "http/1.1" through ALPN. Connections are kept alive unless the client or the answer says
// otherwise. Routes match the request path exactly (the query is recorded, not matched); an
// unrouted path answers 404. Every member may be called from any thread.
class HttpsServer {
public:
    // Listens on `port`, or on any free port for 0. Throws std::runtime_error when the port is
    // taken or the server cannot start.
    explicit HttpsServer(std::uint16_t port = 0);
    // Stops promptly, even while an answer stalls or a client holds a connection open, and joins
    // every thread.
    ~HttpsServer();

    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    std::uint16_t port() const;
    std::string baseUrl() const;                    // "https://127.0.0.1:<port>"
    std::string url(const std::string& path) const; // baseUrl() + path
    std::string caCertificatePath() const;          // PEM file the client should trust
    std::string caCertificatePem() const;

    // Replaces the answer for `path`.
    void serve(const std::string& path, Response response);
    // A 200 answer with `body`, and "Last-Modified" when `lastModified` is not empty.
    void serveFile(const std::string& path, std::string body, std::string lastModified = {});
    void redirect(const std::string& path, const std::string& location, int status = 302);
    // Forgets the route: the path answers 404 again.
    void unserve(const std::string& path);

    std::size_t connectionCount() const; // TCP connections accepted so far
    std::size_t requestCount() const;
    std::size_t requestCount(const std::string& path) const;
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    // Forgets the recorded requests (the connection count stays).
    void clearRequests();

    // Stops serving now; the destructor calls it too. Calling it twice is harmless.
    void stop();

private:
    class State;
    std::unique_ptr<State> m_state;
};

} // namespace hn::testkit
