/*
 * Reduces the host setting to a bare name once, then compares each target with it; an unusable
 * setting refuses every redirect.
 */
#include "engine/net/ServerRedirectPolicy.h"

#include "engine/net/WebApiHost.h"

namespace hn {

ServerRedirectPolicy::ServerRedirectPolicy(const QString& apiHost)
    : m_hostName(WebApiHost::name(apiHost)) {}

bool ServerRedirectPolicy::allows(const QUrl& target) const {
    return !m_hostName.isEmpty() && target.isValid() && target.scheme() == QLatin1String("https") &&
           target.host().compare(m_hostName, Qt::CaseInsensitive) == 0;
}

} // namespace hn
