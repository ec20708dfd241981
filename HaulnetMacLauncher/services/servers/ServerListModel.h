#pragma once

#include "engine/net/ApiRequest.h"
#include "engine/net/WebApiHost.h"
#include "services/servers/ServerResponse.h"
#include "services/servers/TruckServer.h"

#include <QDateTime>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QSslConfiguration>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace hn {

class UserDefaults;

// The multiplayer service's server list and the user's favourite servers.
// It lives on the main thread. It has no timer: the views ask for a refresh
// every minute while they are shown, and the model sends at most one request
// per minute however many ask, with at most one in flight. A failed or
// cancelled refresh keeps the last good list and its time. Only the
// favourites are stored.
class ServerListModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<hn::TruckServer> servers READ servers NOTIFY serversChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QDateTime updated READ updated NOTIFY updatedChanged)
    Q_PROPERTY(QSet<qint64> favorites READ favorites NOTIFY favoritesChanged)
    // Signalled with `failed` and `updated`; the passing of time alone is
    // not signalled (there is no timer), the views read it when they redraw.
    Q_PROPERTY(bool isStale READ isStale NOTIFY staleChanged)

public:
    // The rate limit and staleness are measured on the monotonic clock, so a
    // clock set back by the user cannot hold refreshes off; `updated` is the
    // wall time shown to the user.
    struct Clock {
        std::function<std::chrono::steady_clock::time_point()> monotonic;
        std::function<QDateTime()> wall;

        static Clock system();
    };

    struct Options {
        QString apiHost = WebApiHost::configured(); // "host" or "host:port"
        ApiRequest::Limits limits = requestLimits();
        Clock clock = Clock::system();
    };

    static inline const QString favoritesKey = QStringLiteral("favoriteServerIDs");
    static inline const QString serversPath = QStringLiteral("/v2/servers");
    static constexpr std::chrono::seconds refreshInterval{60};
    static constexpr std::chrono::seconds staleAfter{120};
    static constexpr qsizetype maximumFavorites = 100;

    // Time-outs of 12 s between bytes and 15 s in all; bodies of at most
    // ServerResponse::maximumBytes, refused while they stream in.
    static ApiRequest::Limits requestLimits();

    // `defaults` must outlive the model; the favourites are read from it now.
    explicit ServerListModel(UserDefaults& defaults, QObject* parent = nullptr);
    ServerListModel(UserDefaults& defaults, Options options, QObject* parent = nullptr);
    ~ServerListModel() override;

    // The TLS settings of every request (tests add their own authority).
    void setSslConfiguration(const QSslConfiguration& ssl) { m_ssl = ssl; }

    QList<TruckServer> servers() const { return m_servers; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    // The wall time of the last successful refresh; invalid before the first.
    QDateTime updated() const { return m_updated; }
    QSet<qint64> favorites() const { return m_favorites; }

    // True while the list cannot be trusted to be current: the last refresh
    // failed, none has succeeded yet, or the last success is over 120 s old.
    bool isStale() const;

    // Sends a request unless one is in flight or the last one started less
    // than a minute ago; the future finishes when this call is done (at once
    // when it sent nothing). Cancelling the future cancels the request: the
    // list, `updated` and `failed` then stay as they were. Never throws.
    QFuture<void> refresh();

    Q_INVOKABLE bool isFavorite(qint64 id) const { return m_favorites.contains(id); }
    // Adds or removes `id` (ids below 1 are ignored); a full set of 100 takes
    // no new one. Stores the set every time.
    Q_INVOKABLE void toggleFavorite(qint64 id);
    // The first 100 ids of 1 or more become the favourites, and are stored.
    void replaceFavorites(const QList<qint64>& ids);

signals:
    void serversChanged();
    void loadingChanged();
    void failedChanged();
    void updatedChanged();
    void favoritesChanged();
    void staleChanged();

private:
    void finishAttempt(const ApiResponse& response);
    void concludeAttempt(std::optional<QList<TruckServer>> servers);
    void cancelAttempt();
    void endAttempt();
    void publish(QList<TruckServer> servers);
    void setLoading(bool loading);
    void setFailed(bool failed);
    void setFavorites(QSet<qint64> favorites);

    UserDefaults& m_defaults;
    Options m_options;
    // Empty: the system's, read at the first request. Reading it loads and
    // sets up the TLS library, which the window's first frame need not wait for.
    std::optional<QSslConfiguration> m_ssl;
    QNetworkAccessManager m_network;

    QList<TruckServer> m_servers;
    bool m_loading = false;
    bool m_failed = false;
    QDateTime m_updated;
    std::optional<std::chrono::steady_clock::time_point> m_updatedAt;
    QSet<qint64> m_favorites;
    // Start of the last request sent; none yet means the first call passes.
    std::optional<std::chrono::steady_clock::time_point> m_lastAttempt;

    // The request in flight: its transfer, and the caller's future.
    QPointer<QObject> m_transfer;
    std::optional<QPromise<void>> m_attempt;
    QFutureWatcher<void> m_attemptWatcher;
};

} // namespace hn
