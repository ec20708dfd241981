/*
 * Provides a network manager that answers each request with a reply that has already failed. The
 * engine gets the manager from create(), and the manager's createRequest() builds the refused
 * reply, which reports its error once control is back in the event loop.
 */
#include "ui/app/OfflineNetworkAccess.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace hn {
namespace {

// A reply that has failed before anything was sent.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                 QObject* parent)
        : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        QIODevice::open(QIODevice::ReadOnly);
        // Only records the error; the signals follow separately below.
        setError(ContentAccessDenied,
                 QStringLiteral("The launcher's views load nothing from the network; the "
                                "request for %1 was refused.")
                     .arg(request.url().toDisplayString()));
        setFinished(true);
        // Whoever sent the request connects to the reply after it is made.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued with the reply as context, so Qt drops the call if the reply is deleted
                // first.
                emit errorOccurred(error());
                emit finished();
            },
            Qt::QueuedConnection);
    }

    // Nothing is in progress, so there is nothing to stop.
    void abort() override {}

protected:
    // No body exists; -1 tells the reader that no data will come.
    qint64 readData(char*, qint64) override { return -1; }
};

class RefusingManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    // The body device is left unnamed because it is never read. The manager becomes the reply's
    // parent and deletes it at the latest with itself.
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice*) override {
        return new RefusedReply(operation, request, this);
    }
};

} // namespace

QNetworkAccessManager* OfflineNetworkAccess::create(QObject* parent) {
    return new RefusingManager(parent);
}

} // namespace hn
