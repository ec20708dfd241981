/*
 * Runs one GET as a chain of event-loop callbacks. The reply's signals feed body bytes to the sink
 * as they arrive, and the end of a reply leads either to another request, for a redirect, or to
 * the result. Success and failure both leave through finish(), which drops the reply, schedules
 * deletion and reports once. A null m_reply means the current transfer is over, so handlers test
 * it before touching the reply.
 */
#include "platform/update/UpdateFetch.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace hn {
namespace {

// QUrl keeps schemes in lower case, so an address written with "HTTPS" passes as well.
bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

QNetworkRequest plainRequest(const QUrl& url, const QSslConfiguration& ssl,
                             std::chrono::milliseconds silence) {
    QNetworkRequest request(url);
    request.setSslConfiguration(ssl);
    request.setTransferTimeout(static_cast<int>(silence.count()));
    // Redirects come back to us, so that only those to the same host are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Each request goes to the network and leaves no cache entry, so an old feed is not served
    // from a cache; cookies are neither sent nor stored.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // An archive is already compressed, and a compressed feed would slip past the byte bound.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

} // namespace

QPointer<UpdateFetch> UpdateFetch::start(QNetworkAccessManager& manager, const QUrl& url,
                                         const QSslConfiguration& ssl, QIODevice& sink,
                                         const Limits& limits, Progress progress, Done done) {
    auto* fetch = new UpdateFetch(manager, ssl, sink, limits, std::move(progress), std::move(done));
    // The failure is posted to the event loop so that `done` does not run before the caller holds
    // the returned pointer. With the fetch as context, deleting it first cancels the call.
    if (!isHttps(url)) {
        QTimer::singleShot(0, fetch, [fetch, url] {
            fetch->finish(QStringLiteral("the address %1 is not an HTTPS address")
                              .arg(url.toDisplayString()));
        });
        return fetch;
    }
    fetch->m_host = url.host();
    // Started once here and not in send(), so the whole timeout covers all redirects together,
    // while the silence timeout applies to each request anew.
    fetch->m_deadline.start(limits.wholeTimeout);
    fetch->send(url);
    return fetch;
}

UpdateFetch::UpdateFetch(QNetworkAccessManager& manager, QSslConfiguration ssl, QIODevice& sink,
                         Limits limits, Progress progress, Done done)
    : QObject(&manager), m_manager(manager), m_ssl(std::move(ssl)), m_sink(sink), m_limits(limits),
      m_progress(std::move(progress)), m_done(std::move(done)) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        finish(QStringLiteral("the transfer took longer than %1 s")
                   .arg(m_limits.wholeTimeout.count() / 1000.0));
    });
}

UpdateFetch::~UpdateFetch() {
    releaseReply();
}

void UpdateFetch::send(const QUrl& url) {
    // Each hop counts its own body from zero; m_redirects is what carries over between hops.
    m_received = 0;
    m_reply = m_manager.get(plainRequest(url, m_ssl, m_limits.silenceTimeout));
    // Refuses an oversized body before it is transferred. A reply without a Content-Length passes
    // here and is bounded by the count in readAvailable().
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limits.maximumBytes)
            finish(QStringLiteral("the server announces %1 bytes, more than the %2 allowed")
                       .arg(length.toLongLong())
                       .arg(m_limits.maximumBytes));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateFetch::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateFetch::replyFinished);
}

void UpdateFetch::readAvailable() {
    // A reply Qt ended itself (the server was silent too long) is closed and not read.
    if (!m_reply || !m_reply->isOpen())
        return;
    // Bodies of redirects and refusals are not the content; they are only drained.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        m_reply->readAll();
        return;
    }
    // Asks for one byte beyond the allowance, enough to detect an overrun without reading it all.
    // With a limit of 10 and 8 received, at most 3 bytes are read; a total of 11 fails before the
    // chunk reaches the sink.
    const QByteArray chunk = m_reply->read(m_limits.maximumBytes - m_received + 1);
    m_received += chunk.size();
    if (m_received > m_limits.maximumBytes) {
        finish(QStringLiteral("the answer is longer than the %1 bytes allowed")
                   .arg(m_limits.maximumBytes));
        return;
    }
    if (m_sink.write(chunk) != chunk.size()) {
        finish(QStringLiteral("it could not be stored: %1").arg(m_sink.errorString()));
        return;
    }
    if (m_progress)
        m_progress(m_received, m_limits.exactBytes.value_or(-1));
}

void UpdateFetch::replyFinished() {
    if (!m_reply)
        return;
    // Takes whatever is still buffered before the length is judged. This may itself call finish(),
    // which clears m_reply, hence the second test.
    readAvailable();
    if (!m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also reports an error for statuses such as 404; those go on to the HTTP message below. A
    // failure before any answer has no status, which reads as 0 and is caught here.
    if (m_reply->error() != QNetworkReply::NoError && status.toInt() < 300) {
        finish(QStringLiteral("the server could not be reached or broke off: %1")
                   .arg(m_reply->errorString()));
        return;
    }
    const QVariant location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (location.isValid()) {
        // A relative target such as "/b" takes scheme and host from the current address. With a
        // maximum of 8, the eighth redirect is followed and the ninth fails.
        const QUrl target = m_reply->url().resolved(location.toUrl());
        if (!isHttps(target) || target.host() != m_host)
            finish(QStringLiteral("the server redirects to %1, which is not HTTPS on %2")
                       .arg(target.toDisplayString(), m_host));
        else if (++m_redirects > m_limits.maximumRedirects)
            finish(QStringLiteral("the server redirects more than %1 times")
                       .arg(m_limits.maximumRedirects));
        else {
            // The old reply must be let go before send() overwrites m_reply, or its signals would
            // still reach this object.
            releaseReply();
            send(target);
        }
        return;
    }
    if (status.toInt() != 200) {
        finish(QStringLiteral("the server answered HTTP %1").arg(status.toInt()));
        return;
    }
    if (m_limits.exactBytes && m_received != *m_limits.exactBytes) {
        finish(QStringLiteral("%1 bytes arrived instead of the %2 announced in the feed")
                   .arg(m_received)
                   .arg(*m_limits.exactBytes));
        return;
    }
    finish(QString());
}

void UpdateFetch::finish(const QString& error) {
    m_deadline.stop();
    releaseReply();
    // The caller may delete this fetch from inside `done`, so nothing of it is touched after.
    deleteLater();
    // Moving the callback out first leaves m_done empty, so a second call to finish() reports
    // nothing.
    if (auto done = std::exchange(m_done, nullptr))
        done(error);
}

void UpdateFetch::releaseReply() {
    if (!m_reply)
        return;
    // abort() emits finished() synchronously, so the pointer is cleared and the signals are
    // disconnected first; otherwise replyFinished() would run again in the middle of the release.
    // The reply may be the sender of the current signal, so it is deleted later.
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

} // namespace hn
