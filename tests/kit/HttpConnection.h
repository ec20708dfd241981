#pragma once

#include "kit/RecordedRequest.h"
#include "kit/Response.h"
#include "kit/TlsStream.h"

#include <chrono>
#include <cstddef>

namespace hn::testkit {

// What a connection needs from its server.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    // Records the request and returns the answer for it (`dynamic` already resolved).
    virtual Response answer(const RecordedRequest& request) = 0;
    // Waits for `duration`; false when the server began to stop meanwhile.
    virtual bool sleep(std::chrono::milliseconds duration) = 0;
};

// Serves HTTP/1.1 requests on one TLS connection until either side closes it.
class HttpConnection {
public:
    HttpConnection(TlsStream& stream, std::size_t number, ConnectionHost& host);

    void run();

private:
    enum class Next { keepOpen, closeGracefully, closeAbruptly };

    Next serveOne();
    std::optional<std::string> readBody(const RecordedRequest& request, bool& valid);
    std::optional<std::string> readChunkedBody();
    Next respond(const RecordedRequest& request, const Response& response, bool clientWantsClose);

    TlsStream& m_stream;
    std::size_t m_number;
    ConnectionHost& m_host;
};

} // namespace hn::testkit
