#pragma once

#include "services/reports/ReportDelivery.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>

class QNetworkReply;

namespace hn {

class ReportDeliveryError;

// One delivery: its own network session (so no connection, cookie or cached
// answer outlives it), the POST, the check of the answer's head, the answer
// read within its bound as it streams in, and the receipt. Deletes itself,
// with the session, once the future has its outcome.
class ReportUpload : public QObject {
public:
    ReportUpload(QUuid id, QByteArray body, ReportDelivery::Settings settings);
    ~ReportUpload() override;

    QFuture<ReportDelivery::Receipt> start();

private:
    void checkHead();
    void readAnswer();
    void replyFinished();
    void timedOut();
    void fail(const ReportDeliveryError& error);
    void succeed(const ReportDelivery::Receipt& receipt);
    void end();

    QUuid m_id;
    QByteArray m_body;
    ReportDelivery::Settings m_settings;
    QNetworkAccessManager m_session;
    QPointer<QNetworkReply> m_reply;
    QPromise<ReportDelivery::Receipt> m_promise;
    QTimer m_deadline;
    QByteArray m_answer;
    bool m_headChecked = false;
    bool m_ended = false;
};

} // namespace hn
