/*
 * Runs one HTTPS GET with limits on time, size and redirects, and hands the outcome to a callback.
 * ApiRequest::get creates a transfer, which sends a request, collects the body as it arrives and,
 * at the end of each reply, either follows a permitted redirect with a new request or finishes.
 * Failures and answers alike pass through finish(), which stops the deadline, lets go of the
 * reply, calls back and schedules the transfer's deletion.
 */
#include "engine/net/ApiRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace hn {
namespace {

// Whether the connection ended before the whole answer arrived (closed, reset, timed out, a broken
// reply): the status then came with only part of the body. The errors Qt derives from the status
// itself (content and server errors) are the caller's to read from the status.
bool endedEarly(QNetworkReply::NetworkError error) {
    // Qt numbers its errors in blocks: RemoteHostClosedError (2) lies in the first range and gives
    // true, while ContentNotFoundError (203) lies between the two and gives false, so a 404
    // reaches the caller with its body.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           (error >= QNetworkReply::ProtocolUnknownError &&
            error <= QNetworkReply::ProtocolFailure);
}

// One exchange, possibly over several redirects. Deletes itself when done.
class ApiTransfer : public QObject {
public:
    // As a child of the manager, the transfer is destroyed with it at the latest, and then without
    // calling `done`.
    ApiTransfer(QNetworkAccessManager& manager, QSslConfiguration ssl, ServerRedirectPolicy policy,
                ApiRequest::Limits limits, std::function<void(ApiResponse)> done)
        : QObject(&manager), m_manager(manager), m_ssl(std::move(ssl)), m_policy(std::move(policy)),
          m_limits(limits), m_done(std::move(done)) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("the web API did not answer within %1 ms")
                     .arg(m_limits.resourceTimeout.count()));
        });
    }

    // A transfer deleted before its end is a cancelled one.
    ~ApiTransfer() override { releaseReply(); }

    void start(const QUrl& url) {
        // Started once for the whole exchange; redirects go through send(), which does not restart
        // it.
        m_deadline.start(m_limits.resourceTimeout);
        send(url);
    }

    void fail(const QString& error) { finish(ApiResponse{std::nullopt, QByteArray(), error}); }

private:
    void send(const QUrl& url) {
        // The body of a redirect answer must neither precede the next answer nor count towards its
        // size.
        m_body.clear();
        m_reply = m_manager.get(ApiRequest::ephemeralRequest(url, m_ssl, m_limits.requestTimeout));
        connect(m_reply, &QNetworkReply::readyRead, this, &ApiTransfer::readAvailable);
        connect(m_reply, &QNetworkReply::finished, this, &ApiTransfer::replyFinished);
    }

    void readAvailable() {
        // A reply Qt ended itself (the server was silent too long) is closed, and what it held
        // is gone with it.
        if (!m_reply->isOpen())
            return;
        // Reads no more than the room left: with a limit of 100,000 and 99,000 bytes held, at most
        // 1,000. A body of exactly 100,000 bytes already fails.
        m_body += m_reply->read(m_limits.maximumBodyBytes - m_body.size());
        if (m_body.size() >= m_limits.maximumBodyBytes)
            fail(QStringLiteral("the web API answer is %1 bytes or more, larger than allowed")
                     .arg(m_limits.maximumBodyBytes));
    }

    void replyFinished() {
        if (!m_reply)
            return;
        // Fetches bytes that came after the last readyRead. This can reach the size limit and
        // release the reply, hence the second null check.
        readAvailable();
        if (!m_reply)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer arrived at all, so the response carries none either.
        if (!status.isValid()) {
            fail(
                QStringLiteral("the web API could not be reached: %1").arg(m_reply->errorString()));
            return;
        }
        // Checked before redirects and success, so that a partial body is not handed on as a
        // complete one.
        if (endedEarly(m_reply->error())) {
            fail(QStringLiteral("the web API answer was cut off after %1 bytes: %2")
                     .arg(m_body.size())
                     .arg(m_reply->errorString()));
            return;
        }
        const QUrl target = redirectTarget();
        // With a maximum of 16, the 17th redirect is not followed but delivered as the answer. It
        // has a 3xx status and no error, so succeeded() is true and the caller must look at the
        // status.
        if (target.isValid() && m_policy.allows(target) &&
            m_redirects < m_limits.maximumRedirects) {
            ++m_redirects;
            releaseReply();
            send(target);
            return;
        }
        finish(ApiResponse{status.toInt(), m_body, QString()});
    }

    QUrl redirectTarget() const {
        const QVariant location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (!location.isValid())
            return {};
        return m_reply->url().resolved(location.toUrl());
    }

    // Emptying m_done before the call keeps the callback from running twice. Deletion is deferred
    // because this runs inside signals of the transfer's own timer or reply.
    void finish(ApiResponse response) {
        m_deadline.stop();
        releaseReply();
        if (auto done = std::exchange(m_done, nullptr))
            done(std::move(response));
        deleteLater();
    }

    void releaseReply() {
        if (!m_reply)
            return;
        // The order matters: abort() emits finished() at once, and without the disconnect it would
        // re-enter replyFinished().
        QNetworkReply* reply = std::exchange(m_reply, nullptr);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }

    QNetworkAccessManager& m_manager;
    QSslConfiguration m_ssl;
    ServerRedirectPolicy m_policy;
    ApiRequest::Limits m_limits;
    std::function<void(ApiResponse)> m_done;
    QTimer m_deadline;
    // Turns null by itself if the manager deletes the reply first, which the destructor relies on.
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    int m_redirects = 0;
};

} // namespace

QNetworkRequest ApiRequest::ephemeralRequest(const QUrl& url, const QSslConfiguration& ssl,
                                             std::chrono::milliseconds requestTimeout) {
    QNetworkRequest request(url);
    request.setSslConfiguration(ssl);
    // Restarts whenever data moves, so a slow but steady answer is bounded only by the transfer's
    // own deadline.
    request.setTransferTimeout(static_cast<int>(requestTimeout.count()));
    // Redirects come back to us, so the caller decides and a refused one
    // stays the answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return request;
}

QPointer<QObject> ApiRequest::get(QNetworkAccessManager& manager, const QUrl& url,
                                  const std::optional<QSslConfiguration>& ssl,
                                  const ServerRedirectPolicy& policy, const Limits& limits,
                                  std::function<void(ApiResponse)> done) {
    auto* transfer =
        new ApiTransfer(manager, ssl ? *ssl : QSslConfiguration::defaultConfiguration(), policy,
                        limits, std::move(done));
    // The deadline is not started here. The timer is bound to the transfer, so deleting the
    // transfer first also drops the callback.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        // Handed back asynchronously like every other outcome.
        QTimer::singleShot(0, transfer, [transfer] {
            transfer->fail(QStringLiteral("no usable web API host is configured"));
        });
        return transfer;
    }
    transfer->start(url);
    return transfer;
}

} // namespace hn
