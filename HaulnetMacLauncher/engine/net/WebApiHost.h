#pragma once

#include <QString>
#include <QUrl>

namespace hn {

// The multiplayer service's web API host, "host" or "host:port". It is a
// setting of the build, kept in the bundle's information dictionary under
// "HNXWebAPIHost"; an empty value means the build has none, and requests
// that need it end as if the service were unreachable.
namespace WebApiHost {

QString configured();

// "https://<host><path>", or an invalid URL when `host` is empty or no
// usable host.
QUrl url(const QString& host, const QString& path);

// The host name alone, lower-cased, without the port.
QString name(const QString& host);

} // namespace WebApiHost
} // namespace hn
