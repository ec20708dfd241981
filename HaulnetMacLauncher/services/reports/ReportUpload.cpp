#include "services/reports/ReportUpload.h"

#include "engine/net/ApiRequest.h"
#include "services/reports/ReportDeliveryError.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace hn {
namespace {

using Kind = ReportDeliveryError::Kind;

} // namespace

ReportUpload::ReportUpload(QUuid id, QByteArray body, ReportDelivery::Settings settings)
    : m_id(id), m_body(std::move(body)), m_settings(std::move(settings)) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ReportUpload::timedOut);
}

// The session goes with the upload, and with it every reply and connection it
// still has.
ReportUpload::~ReportUpload() = default;

QFuture<ReportDelivery::Receipt> ReportUpload::start() {
    m_promise.start();
    QFuture<ReportDelivery::Receipt> future = m_promise.future();
    QNetworkRequest request = ApiRequest::ephemeralRequest(
        m_settings.endpoint, m_settings.ssl.value_or(QSslConfiguration::defaultConfiguration()),
        m_settings.requestTimeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    m_deadline.start(m_settings.resourceTimeout);
    m_reply = m_session.post(request, m_body);
    // Qt stops reading from the connection once this much waits unread, so an
    // oversized answer is never held beyond one byte past the bound.
    m_reply->setReadBufferSize(ReportDelivery::maximumAnswerBytes + 1);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ReportUpload::checkHead);
    connect(m_reply, &QNetworkReply::readyRead, this, &ReportUpload::readAnswer);
    connect(m_reply, &QNetworkReply::finished, this, &ReportUpload::replyFinished);
    return future;
}

void ReportUpload::checkHead() {
    if (m_headChecked || m_ended)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return; // no answer yet; a transport failure speaks for itself when it finishes
    m_headChecked = true;
    // Redirects are never followed, so a 3xx ends here as well.
    if (status.toInt() != 200 || m_reply->url() != m_settings.endpoint) {
        fail(ReportDeliveryError(
            Kind::badServerResponse,
            QStringLiteral("The report service answered %1 instead of accepting the report.")
                .arg(status.toInt())));
    }
}

void ReportUpload::readAnswer() {
    checkHead();
    if (m_ended || !m_reply->isOpen())
        return;
    m_answer += m_reply->read(ReportDelivery::maximumAnswerBytes + 1 - m_answer.size());
    if (m_answer.size() > ReportDelivery::maximumAnswerBytes) {
        fail(ReportDeliveryError(Kind::dataLengthExceedsMaximum,
                                 QStringLiteral("The report service's answer is longer than %1 "
                                                "bytes.")
                                     .arg(ReportDelivery::maximumAnswerBytes)));
    }
}

void ReportUpload::replyFinished() {
    if (m_ended)
        return;
    readAnswer();
    if (m_ended)
        return;
    if (m_reply->error() != QNetworkReply::NoError || !m_headChecked) {
        const bool silent = m_reply->error() == QNetworkReply::OperationCanceledError;
        // Qt cancels a request whose server stays silent past its transfer time-out.
        const QNetworkReply::NetworkError error =
            silent ? QNetworkReply::TimeoutError : m_reply->error();
        fail(ReportDeliveryError(Kind::transport,
                                 QStringLiteral("The report service could not be reached: %1")
                                     .arg(silent ? QStringLiteral("it sent nothing for %1 ms")
                                                       .arg(m_settings.requestTimeout.count())
                                                 : m_reply->errorString()),
                                 error));
        return;
    }
    try {
        const ReportDelivery::Receipt receipt = ReportDelivery::Receipt::decode(m_answer);
        if (receipt.id != m_id || receipt.status != QLatin1String("accepted")) {
            fail(ReportDeliveryError(Kind::cannotParseResponse,
                                     QStringLiteral("The report service did not accept this "
                                                    "report.")));
            return;
        }
        succeed(receipt);
    } catch (const ReportDeliveryError& error) {
        fail(error);
    }
}

void ReportUpload::timedOut() {
    fail(ReportDeliveryError(Kind::transport,
                             QStringLiteral("The report service did not finish within %1 ms.")
                                 .arg(m_settings.resourceTimeout.count()),
                             QNetworkReply::TimeoutError));
}

void ReportUpload::fail(const ReportDeliveryError& error) {
    if (m_ended)
        return;
    m_promise.setException(std::make_exception_ptr(error));
    end();
}

void ReportUpload::succeed(const ReportDelivery::Receipt& receipt) {
    m_promise.addResult(receipt);
    end();
}

void ReportUpload::end() {
    m_ended = true;
    m_deadline.stop();
    m_promise.finish();
    // No abort here: this may run inside one of the reply's own signals, which
    // Qt does not expect to end the reply; deleting it later ends it as well.
    if (m_reply)
        m_reply->disconnect(this);
    deleteLater();
}

} // namespace hn
