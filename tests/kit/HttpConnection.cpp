/*
 * Serves HTTP/1.x requests one after another on a single TLS stream and can misbehave on purpose
 * while answering. run() repeats serveOne(), which reads a head, then the body, asks the host for
 * a response and hands it to respond(). Each step reports through Next whether the connection
 * stays open, closes gracefully or ends abruptly. Requests must be read to their last byte before
 * the answer, since the next head is expected right behind them on the same stream.
 */
#include "kit/HttpConnection.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace hn::testkit {

namespace {

// This bound also applies to each chunk-size line and each trailer line of a chunked body.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 256 * 1024 * 1024;
constexpr std::size_t kWriteChunk = 16 * 1024;

// The casts matter because tolower is undefined for negative values, which a plain char above 127
// may have.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Looks for a whole item in a comma-separated header value, ignoring case and surrounding blanks:
// "keep-alive, Close" contains "close", but "closed" does not. After the last item `start` becomes
// size + 1, which ends the loop.
bool containsToken(std::string_view list, std::string_view token) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        std::string_view item = list.substr(start, end - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
            item.remove_prefix(1);
        }
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) {
            item.remove_suffix(1);
        }
        if (equalsIgnoringCase(item, token)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Parses the request line and the header lines; none when they are malformed.
std::optional<RecordedRequest> parseHead(std::string_view head) {
    RecordedRequest request;
    // `head` includes its closing blank line, so this search finds a line end.
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    // "GET /a?b=1 HTTP/1.1" splits into "GET", "/a?b=1" and "HTTP/1.1". Without a first blank,
    // npos + 1 wraps to 0 and the second search finds nothing either, so one check afterwards
    // covers both.
    const std::size_t firstBlank = line.find(' ');
    const std::size_t secondBlank = line.find(' ', firstBlank + 1);
    if (firstBlank == std::string_view::npos || secondBlank == std::string_view::npos) {
        return std::nullopt;
    }
    request.method = line.substr(0, firstBlank);
    request.target = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    request.version = line.substr(secondBlank + 1);
    if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/")) {
        return std::nullopt;
    }
    // The target "/a?b=1" gives the path "/a" and the query "b=1". Without a question mark the
    // path is the whole target and the query stays empty.
    const std::size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) {
        request.query = request.target.substr(question + 1);
    }

    std::size_t start = lineEnd + 2;
    while (start < head.size()) {
        lineEnd = head.find("\r\n", start);
        const std::string_view headerLine = head.substr(start, lineEnd - start);
        start = lineEnd + 2;
        if (headerLine.empty()) {
            break;
        }
        // Only the first colon separates, so a value such as "localhost:8080" stays whole. A line
        // with no name before the colon makes the whole head malformed.
        const std::size_t colon = headerLine.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            return std::nullopt;
        }
        request.headers.emplace_back(std::string(headerLine.substr(0, colon)),
                                     std::string(trim(headerLine.substr(colon + 1))));
    }
    return request;
}

// Accepts a number only if it fills the whole trimmed text, so "12x", signs, an empty text and
// values too large for size_t give none. In base 16 "1a" is 26, but "0x10" is refused because
// parsing stops at the "x".
std::optional<std::size_t> parseSize(std::string_view text, int base) {
    text = trim(text);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

bool hasHeader(const Response& response, std::string_view name) {
    return std::any_of(response.headers.begin(), response.headers.end(),
                       [&](const auto& header) { return equalsIgnoringCase(header.first, name); });
}

// Checks every header of that name, so a token in a repeated header is found too.
bool headerHasToken(const Response& response, std::string_view name, std::string_view token) {
    return std::any_of(response.headers.begin(), response.headers.end(), [&](const auto& header) {
        return equalsIgnoringCase(header.first, name) && containsToken(header.second, token);
    });
}

// Frames data as one chunk, with the length in hexadecimal: "hello" becomes "5\r\nhello\r\n".
// Empty data would yield the chunk that ends the body, so pass at least one byte.
std::string chunk(std::string_view data) {
    char size[32];
    const auto end = std::to_chars(size, size + sizeof size, data.size(), 16).ptr;
    std::string framed(size, end);
    framed += "\r\n";
    framed += data;
    framed += "\r\n";
    return framed;
}

} // namespace

// Returns a copy of the first match when a header is repeated.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

Response Response::text(std::string body, int status) {
    Response response;
    response.status = status;
    response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    response.body = std::move(body);
    return response;
}

HttpConnection::HttpConnection(TlsStream& stream, std::size_t number, ConnectionHost& host)
    : m_stream(stream), m_number(number), m_host(host) {}

// After closeAbruptly nothing more is done to the stream here; only closeGracefully leads to an
// orderly close.
void HttpConnection::run() {
    Next next = Next::keepOpen;
    while (next == Next::keepOpen) {
        next = serveOne();
    }
    if (next == Next::closeGracefully) {
        m_stream.closeGracefully();
    }
}

HttpConnection::Next HttpConnection::serveOne() {
    const std::optional<std::string> head = m_stream.readUntil("\r\n\r\n", kMaxHeadBytes);
    if (!head) {
        return Next::closeGracefully;
    }
    std::optional<RecordedRequest> request = parseHead(*head);
    if (!request) {
        // An empty request is enough, since respond() uses it only to recognize HEAD. The
        // connection has to close, because where a next request would begin is unknown.
        respond({}, Response::text("Malformed request head\n", 400), true);
        return Next::closeGracefully;
    }
    request->connection = m_number;

    // A client that sends this header may hold its body back until the interim answer arrives, so
    // it must go out before readBody() starts waiting.
    if (const auto expect = request->header("Expect");
        expect && containsToken(*expect, "100-continue")) {
        if (!m_stream.write("HTTP/1.1 100 Continue\r\n\r\n")) {
            return Next::closeGracefully;
        }
    }
    bool valid = true;
    std::optional<std::string> body = readBody(*request, valid);
    if (!valid) {
        respond(*request, Response::text("Unreadable request body\n", 400), true);
        return Next::closeGracefully;
    }
    if (!body) {
        return Next::closeGracefully;
    }
    request->body = std::move(*body);

    // Without a Connection header, HTTP/1.0 closes after one answer and later versions stay open.
    // With one, only the token "close" counts, so an HTTP/1.0 client sending "keep-alive" is kept.
    const std::optional<std::string> connection = request->header("Connection");
    const bool clientWantsClose =
        connection ? containsToken(*connection, "close") : request->version == "HTTP/1.0";
    return respond(*request, m_host.answer(*request), clientWantsClose);
}

// Separates two failures: `valid` set to false means the body is unacceptable and is answered with
// 400, while no body with `valid` still true means the announced bytes did not arrive, and the
// connection closes without an answer. Transfer-Encoding takes precedence, so a Content-Length
// beside it is ignored. A request with neither header has an empty body, which is not a failure.
std::optional<std::string> HttpConnection::readBody(const RecordedRequest& request, bool& valid) {
    if (const auto encoding = request.header("Transfer-Encoding")) {
        if (!containsToken(*encoding, "chunked")) {
            valid = false;
            return std::nullopt;
        }
        std::optional<std::string> body = readChunkedBody();
        valid = body.has_value();
        return body;
    }
    const auto length = request.header("Content-Length");
    if (!length) {
        return std::string();
    }
    const std::optional<std::size_t> size = parseSize(*length, 10);
    if (!size || *size > kMaxBodyBytes) {
        valid = false;
        return std::nullopt;
    }
    return m_stream.readExactly(*size);
}

// Joins the chunks into one plain body. None covers both a framing error and a stream that ends
// early; readBody() reports either as invalid.
std::optional<std::string> HttpConnection::readChunkedBody() {
    std::string body;
    for (;;) {
        const std::optional<std::string> line = m_stream.readUntil("\r\n", kMaxHeadBytes);
        if (!line) {
            return std::nullopt;
        }
        // The size ends at a semicolon, where chunk extensions begin, or at the line end:
        // "1a;x=y\r\n" leaves "1a", which is 26 bytes.
        const std::string_view sizeText =
            std::string_view(*line).substr(0, line->find_first_of(";\r"));
        const std::optional<std::size_t> size = parseSize(sizeText, 16);
        if (!size || body.size() + *size > kMaxBodyBytes) {
            return std::nullopt;
        }
        if (*size == 0) {
            // Trailer fields until the empty line; they are not recorded.
            for (;;) {
                const std::optional<std::string> trailer =
                    m_stream.readUntil("\r\n", kMaxHeadBytes);
                if (!trailer) {
                    return std::nullopt;
                }
                if (*trailer == "\r\n") {
                    return body;
                }
            }
        }
        // The two extra bytes are the line end behind the data. It is checked to confirm that the
        // size was right, but not appended to the body.
        const std::optional<std::string> data = m_stream.readExactly(*size + 2);
        if (!data || !data->ends_with("\r\n")) {
            return std::nullopt;
        }
        body.append(*data, 0, *size);
    }
}

// Sends the head, then the body in pieces, applying the response's delays and interruptions along
// the way. A failed write, or a sleep that returns false, ends the connection abruptly.
HttpConnection::Next HttpConnection::respond(const RecordedRequest& request,
                                             const Response& response, bool clientWantsClose) {
    if (response.delayBeforeHeaders.count() > 0 && !m_host.sleep(response.delayBeforeHeaders)) {
        return Next::closeAbruptly;
    }
    // An interrupted body never reaches its announced end, so the connection cannot carry another
    // response.
    const bool interrupted = response.stallAfterBytes || response.cutAfterBytes;
    const bool close = clientWantsClose || interrupted || response.closeDelimited ||
                       headerHasToken(response, "Connection", "close");
    // A close-delimited body ends with the connection, so it gets neither chunk framing nor an
    // added length, even if `chunked` is set.
    const bool chunked = response.chunked && !response.closeDelimited;
    const bool bodyAllowed = request.method != "HEAD" && response.status >= 200 &&
                             response.status != 204 && response.status != 304;

    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       reasonPhrase(response.status) + "\r\n";
    // Headers set by the response are sent as they are, and the ones below are added only where
    // missing, so a response can announce a length that differs from its body.
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (chunked && !hasHeader(response, "Transfer-Encoding")) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (!chunked && !response.closeDelimited && !hasHeader(response, "Content-Length")) {
        // The full size is announced even when less is sent: a body of 10 bytes cut after 3 still
        // says 10, which lets the client notice the loss. A HEAD request likewise learns the size
        // without getting the body.
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    if (close && !hasHeader(response, "Connection")) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    if (!m_stream.write(head)) {
        return Next::closeAbruptly;
    }

    std::string_view body = bodyAllowed ? std::string_view(response.body) : std::string_view();
    // Stalling wins if both are set. A count beyond the body's size simply sends the whole body.
    if (response.stallAfterBytes) {
        body = body.substr(0, *response.stallAfterBytes);
    } else if (response.cutAfterBytes) {
        body = body.substr(0, *response.cutAfterBytes);
    }
    // Dripping writes one byte at a time and sleeps after each; with chunking, each byte becomes a
    // chunk of its own.
    const bool drip = response.dripInterval.count() > 0;
    const std::size_t pieceSize = drip ? 1 : kWriteChunk;
    for (std::size_t at = 0; at < body.size(); at += pieceSize) {
        const std::string_view piece = body.substr(at, pieceSize);
        // The temporary string from chunk() lives until the whole condition has been evaluated, so
        // the view into it is valid during the write.
        if (!m_stream.write(chunked ? std::string_view(chunk(piece)) : piece) ||
            (drip && !m_host.sleep(response.dripInterval))) {
            return Next::closeAbruptly;
        }
    }

    if (response.stallAfterBytes) {
        m_stream.drainUntilClosed();
        return Next::closeAbruptly;
    }
    if (response.cutAfterBytes) {
        return Next::closeAbruptly;
    }
    // The ending chunk follows only a complete body. Stalled and cut responses have returned
    // before this point, so their chunked bodies stay visibly unfinished.
    if (chunked && bodyAllowed && !m_stream.write("0\r\n\r\n")) {
        return Next::closeAbruptly;
    }
    return close ? Next::closeGracefully : Next::keepOpen;
}

} // namespace hn::testkit
