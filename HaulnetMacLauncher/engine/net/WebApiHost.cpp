#include "engine/net/WebApiHost.h"

#include "platform/core/Bundle.h"

namespace hn::WebApiHost {

QString configured() {
    return Bundle::main().infoValue(QStringLiteral("HNXWebAPIHost")).toString().trimmed();
}

QUrl url(const QString& host, const QString& path) {
    if (host.isEmpty())
        return {};
    // Only a bare authority is a host setting: anything that would move the
    // request elsewhere (a path, a query, user information) makes it unusable.
    QUrl url(QStringLiteral("https://") + host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty())
        return {};
    url.setPath(path);
    return url;
}

QString name(const QString& host) {
    const QUrl parsed = url(host, QString());
    return parsed.isValid() ? parsed.host().toLower() : QString();
}

} // namespace hn::WebApiHost
