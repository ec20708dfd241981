#pragma once

#include "kit/RecordedRequest.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hn::testkit {

// What the test server answers for a route. "Content-Length" is added from `body` unless the
// headers carry one already (so a test can announce more than it sends) or the answer is chunked
// or close-delimited; "Connection: close" is added when the server closes after it.
struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Waits this long after the request before sending anything (cut short when the server stops).
    std::chrono::milliseconds delayBeforeHeaders{0};
    // Sends the headers and this many body bytes, then nothing more until the client gives up or
    // the server stops.
    std::optional<std::size_t> stallAfterBytes;
    // Sends the headers and this many body bytes, then closes the TCP connection without a TLS
    // close_notify, as a dropped link looks to the client.
    std::optional<std::size_t> cutAfterBytes;
    // Sends the body one byte at a time, this long apart, as a server that drips it.
    std::chrono::milliseconds dripInterval{0};
    // Sends the body with "Transfer-Encoding: chunked" instead of "Content-Length".
    bool chunked = false;
    // Sends the body without any length and ends it by closing the connection.
    bool closeDelimited = false;

    // When set, called for each request (on the connection's thread) and its result is sent
    // instead; the result's own `dynamic` is ignored.
    std::function<Response(const RecordedRequest&)> dynamic;

    static Response text(std::string body, int status = 200);
};

} // namespace hn::testkit
