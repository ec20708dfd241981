#pragma once

#include "engine/compat/CompatibilityResult.h"
#include "engine/core/GameKind.h"
#include "engine/net/ApiRequest.h"
#include "engine/net/WebApiHost.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <optional>

namespace hn {

// Compares the installed game's product version with the versions the
// multiplayer service supports. Each check reads the executable on a worker
// thread while it asks the service, and never fails: whatever goes wrong
// ends in state `unknown` with the texts that were obtained. Nothing is
// cached, and the service keeps no per-check state, so checks may overlap.
class CompatibilityService : public QObject {
public:
    struct Options {
        QString apiHost = WebApiHost::configured(); // "host" or "host:port"
        ApiRequest::Limits limits{};
    };

    explicit CompatibilityService(QObject* parent = nullptr);
    explicit CompatibilityService(Options options, QObject* parent = nullptr);

    // The TLS settings of every request (tests add their own authority).
    void setSslConfiguration(const QSslConfiguration& ssl) { m_ssl = ssl; }

    // Resolves on this object's thread.
    QFuture<CompatibilityResult> check(GameKind game, const QString& executablePath);

private:
    Options m_options;
    // Empty: the system's, read at the first check. Reading it loads and sets
    // up the TLS library, which a start need not wait for.
    std::optional<QSslConfiguration> m_ssl;
    QNetworkAccessManager m_network;
};

} // namespace hn
