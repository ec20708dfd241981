/*
 * Runs the server's end of a TLS connection and lets a parser take its input by delimiter or by
 * size. fill() appends decrypted bytes to m_buffer, and the read methods cut their results from
 * its front, so what one call leaves over serves the next. accept() must succeed before data can
 * flow. Failed calls clear the thread's OpenSSL error queue and report through their return value.
 */
#include "kit/TlsStream.h"

#include <openssl/err.h>
#include <stdexcept>

namespace hn::testkit {

TlsStream::TlsStream(SSL_CTX* context, int socket) : m_ssl(SSL_new(context)) {
    openssl::check(m_ssl != nullptr, "SSL_new");
    openssl::check(SSL_set_fd(m_ssl.get(), socket) == 1, "SSL_set_fd");
}

bool TlsStream::accept() {
    const bool ok = SSL_accept(m_ssl.get()) == 1;
    // A client that refuses our certificate is a normal test outcome; keep the queue clean so
    // the next OpenSSL call on this thread reports only its own errors.
    ERR_clear_error();
    return ok;
}

bool TlsStream::fill() {
    char chunk[16384];
    const int got = SSL_read(m_ssl.get(), chunk, sizeof chunk);
    if (got <= 0) {
        ERR_clear_error();
        return false;
    }
    m_buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::optional<std::string> TlsStream::readUntil(std::string_view delimiter, std::size_t limit) {
    std::size_t searchFrom = 0;
    for (;;) {
        const std::size_t at = m_buffer.find(delimiter, searchFrom);
        if (at != std::string::npos) {
            std::string head = m_buffer.substr(0, at + delimiter.size());
            m_buffer.erase(0, at + delimiter.size());
            return head;
        }
        // Checked after the search, so a delimiter already in the buffer still counts even if it
        // ends beyond the limit.
        if (m_buffer.size() >= limit) {
            return std::nullopt;
        }
        // Steps back far enough to find a delimiter split between two reads: with 10 bytes
        // buffered and a delimiter of 4, the search resumes at 7.
        searchFrom =
            m_buffer.size() >= delimiter.size() ? m_buffer.size() - delimiter.size() + 1 : 0;
        if (!fill()) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> TlsStream::readExactly(std::size_t size) {
    while (m_buffer.size() < size) {
        if (!fill()) {
            return std::nullopt;
        }
    }
    std::string data = m_buffer.substr(0, size);
    m_buffer.erase(0, size);
    return data;
}

void TlsStream::drainUntilClosed() {
    while (fill()) {
        m_buffer.clear();
    }
}

bool TlsStream::write(std::string_view data) {
    while (!data.empty()) {
        std::size_t written = 0;
        if (SSL_write_ex(m_ssl.get(), data.data(), data.size(), &written) != 1) {
            ERR_clear_error();
            return false;
        }
        data.remove_prefix(written);
    }
    return true;
}

void TlsStream::closeGracefully() {
    // Called once, so it sends our close_notify without waiting for the peer's.
    SSL_shutdown(m_ssl.get());
    ERR_clear_error();
}

} // namespace hn::testkit
