#pragma once

#include <stdexcept>
#include <string>

namespace hn {

// Why a server-list request or its answer was refused. The model only needs
// to know that it failed; the kind tells tests and logs which check said no.
class ServerListError : public std::runtime_error {
public:
    enum class Kind {
        decoding,                 // not JSON of the expected shape
        cannotParseResponse,      // well-formed, but refused by the service or our checks
        dataLengthExceedsMaximum, // the body is larger than any real list
        badServerResponse,        // no HTTP answer, or not status 200
    };

    ServerListError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace hn
