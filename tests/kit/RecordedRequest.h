#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hn::testkit {

// One request as the test server received it.
struct RecordedRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // as sent: path plus "?" and query
    std::string path;    // the target up to "?", not decoded
    std::string query;   // after "?", without it; empty when there is none
    std::string version; // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers; // in order, names as sent
    std::string body;                                         // de-chunked
    std::size_t connection = 0; // 1 for the server's first TCP connection, 2 for the next, ...

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
};

} // namespace hn::testkit
