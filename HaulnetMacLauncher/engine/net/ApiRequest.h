#pragma once

#include "engine/net/ServerRedirectPolicy.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace hn {

// What a GET to the web API brought back. `status` is absent when no HTTP
// answer arrived; `error` is set for every failure, a bound exceeded included.
struct ApiResponse {
    std::optional<int> status;
    QByteArray body;
    QString error;

    bool succeeded() const { return status && error.isEmpty(); }
};

// One GET to the multiplayer service's web API, as an ephemeral session does
// it: no cookies, no cache, no stored credentials. Redirects go through the
// redirect policy; a refused redirect is the final answer. The body bound is
// enforced while the answer arrives, so a large answer is never held whole.
class ApiRequest {
public:
    struct Limits {
        std::chrono::milliseconds requestTimeout{8000};   // longest silence of the server
        std::chrono::milliseconds resourceTimeout{10000}; // longest whole exchange
        qsizetype maximumBodyBytes = 100'000;             // bodies must be shorter
        int maximumRedirects = 16;
    };

    // A request as an ephemeral session sends it: no cookies loaded or stored,
    // no cache, no reused credentials, redirects handed back to the caller, and
    // `requestTimeout` as the longest silence of the server.
    static QNetworkRequest ephemeralRequest(const QUrl& url, const QSslConfiguration& ssl,
                                            std::chrono::milliseconds requestTimeout);

    // Starts the GET on `manager`'s thread and calls `done` there exactly once,
    // unless the returned transfer is deleted first: that ends the GET at once
    // and `done` is never called. The transfer deletes itself after `done`.
    // Without `ssl` the system's TLS settings are read now: reading them loads
    // and sets up the TLS library, so callers keep none until they send.
    static QPointer<QObject> get(QNetworkAccessManager& manager, const QUrl& url,
                                 const std::optional<QSslConfiguration>& ssl,
                                 const ServerRedirectPolicy& policy, const Limits& limits,
                                 std::function<void(ApiResponse)> done);
};

} // namespace hn
