#pragma once

#include "services/servers/TruckServer.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace hn {

// The server-list answer of the multiplayer service's web API: an error flag
// and the servers. `parse` is the only way in; it is pure, so it runs on any
// thread and is fuzzed.
struct ServerResponse {
    std::optional<bool> error;
    QList<TruckServer> response;

    // A body larger than this is refused before it is decoded. Real lists
    // are a few hundred kilobytes.
    static constexpr qsizetype maximumBytes = 2'000'000;
    // Names this long or longer (in user-perceived characters) are refused.
    static constexpr qsizetype nameLimit = 200;

    // The servers of the two supported games in the service's display order.
    // Throws ServerListError when the body is too large, not a list of the
    // expected shape, flagged as an error by the service, or holds a
    // duplicate id, a negative count or an overlong name anywhere: one
    // implausible server refuses the whole answer.
    static QList<TruckServer> parse(const QByteArray& data);

    // The envelope without the checks: the shape and the error flag only.
    static ServerResponse decode(const QByteArray& data);
};

} // namespace hn
