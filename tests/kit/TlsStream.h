#pragma once

#include "kit/OpenSsl.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hn::testkit {

// The server side of one TLS connection over a blocking socket, with a read buffer for parsing.
// The socket belongs to the caller; shutting it down from another thread ends every blocking call
// here with a failure, which is how the server stops a connection promptly.
class TlsStream {
public:
    TlsStream(SSL_CTX* context, int socket);

    bool accept();

    // Reads until the buffer holds `delimiter` and returns everything up to and including it;
    // none on end of stream, error, or when `limit` bytes pass without the delimiter.
    std::optional<std::string> readUntil(std::string_view delimiter, std::size_t limit);
    // Reads exactly `size` bytes; none on end of stream or error.
    std::optional<std::string> readExactly(std::size_t size);
    // Blocks until the peer closes the connection or the socket is shut down; discards data.
    void drainUntilClosed();

    bool write(std::string_view data);
    // Sends a TLS close_notify, the polite end of a connection.
    void closeGracefully();

private:
    bool fill();

    openssl::Connection m_ssl;
    std::string m_buffer;
};

} // namespace hn::testkit
