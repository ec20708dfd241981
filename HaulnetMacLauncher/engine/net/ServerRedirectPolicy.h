#pragma once

#include <QString>
#include <QUrl>

namespace hn {

// The redirect rule of every request to the multiplayer service's web API:
// a redirect is followed only to HTTPS on the web API host itself. Port,
// path and query are not examined. Host names compare without regard to
// letter case, since URL parsers lower-case them anyway.
class ServerRedirectPolicy {
public:
    // `apiHost` is the host setting ("host" or "host:port").
    explicit ServerRedirectPolicy(const QString& apiHost);

    bool allows(const QUrl& target) const;

private:
    QString m_hostName;
};

} // namespace hn
