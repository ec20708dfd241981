#pragma once

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace hn {

// One HTTPS GET of the updater into a sink: the feed into memory, an archive into a file.
// Redirects are followed only to HTTPS on the same host; the body is bounded while it arrives,
// and a server that falls silent or takes too long ends the transfer.
class UpdateFetch : public QObject {
    Q_OBJECT

public:
    struct Limits {
        std::chrono::milliseconds silenceTimeout{30'000};
        std::chrono::milliseconds wholeTimeout{60'000};
        qint64 maximumBytes = 1 << 20;
        // When set, the body must be exactly this long; a shorter one is a cut transfer.
        std::optional<qint64> exactBytes{};
        int maximumRedirects = 8;
    };
    using Progress = std::function<void(qint64 received, qint64 expected)>;
    // Empty on success, else what went wrong.
    using Done = std::function<void(const QString& error)>;

    // Starts the GET; `done` is called once, later, unless the fetch is deleted first (which
    // ends the transfer at once). `sink` must stay open until then. The fetch deletes itself
    // after `done`.
    static QPointer<UpdateFetch> start(QNetworkAccessManager& manager, const QUrl& url,
                                       const QSslConfiguration& ssl, QIODevice& sink,
                                       const Limits& limits, Progress progress, Done done);

    ~UpdateFetch() override;

private:
    UpdateFetch(QNetworkAccessManager& manager, QSslConfiguration ssl, QIODevice& sink,
                Limits limits, Progress progress, Done done);

    void send(const QUrl& url);
    void readAvailable();
    void replyFinished();
    void finish(const QString& error);
    void releaseReply();

    QNetworkAccessManager& m_manager;
    QSslConfiguration m_ssl;
    QIODevice& m_sink;
    Limits m_limits;
    Progress m_progress;
    Done m_done;
    QTimer m_deadline;
    QPointer<QNetworkReply> m_reply;
    QString m_host;
    qint64 m_received = 0;
    int m_redirects = 0;
};

} // namespace hn
