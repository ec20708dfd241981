#include "services/servers/ServerListModel.h"

#include "engine/net/ServerRedirectPolicy.h"
#include "platform/core/QueuedContinuation.h"
#include "platform/core/UserDefaults.h"
#include "services/servers/ServerListError.h"

#include <QVariantList>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

namespace hn {
namespace {

// The first `maximumFavorites` ids that can be server ids, as a set.
QSet<qint64> boundedFavorites(const QList<qint64>& ids) {
    QSet<qint64> favorites;
    qsizetype taken = 0;
    for (const qint64 id : ids) {
        if (id < 1)
            continue;
        if (taken++ == ServerListModel::maximumFavorites)
            break;
        favorites.insert(id);
    }
    return favorites;
}

// One element that is not an integer makes the whole stored list unusable.
QSet<qint64> storedFavorites(const UserDefaults& defaults) {
    const QVariant stored = defaults.value(ServerListModel::favoritesKey);
    if (stored.typeId() != QMetaType::QVariantList)
        return {};
    QList<qint64> ids;
    for (const QVariant& element : stored.toList()) {
        if (element.typeId() != QMetaType::LongLong)
            return {};
        ids.append(element.toLongLong());
    }
    return boundedFavorites(ids);
}

void storeFavorites(UserDefaults& defaults, const QSet<qint64>& favorites) {
    QList<qint64> sorted(favorites.begin(), favorites.end());
    std::sort(sorted.begin(), sorted.end());
    QVariantList list;
    list.reserve(sorted.size());
    for (const qint64 id : sorted)
        list.append(id);
    defaults.setValue(ServerListModel::favoritesKey, list);
}

QList<TruckServer> serversIn(const ApiResponse& response) {
    if (!response.succeeded())
        throw ServerListError(ServerListError::Kind::badServerResponse,
                              response.error.toStdString());
    if (*response.status != 200)
        throw ServerListError(ServerListError::Kind::badServerResponse,
                              "the server list answered with HTTP status " +
                                  std::to_string(*response.status));
    return ServerResponse::parse(response.body);
}

QFuture<void> finishedCall() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

ServerListModel::Clock ServerListModel::Clock::system() {
    return Clock{[] { return std::chrono::steady_clock::now(); },
                 [] { return QDateTime::currentDateTime(); }};
}

ApiRequest::Limits ServerListModel::requestLimits() {
    ApiRequest::Limits limits;
    limits.requestTimeout = std::chrono::seconds(12);
    limits.resourceTimeout = std::chrono::seconds(15);
    // The transfer refuses a body once it reaches this size, so the largest
    // body that gets through is exactly the parser's limit.
    limits.maximumBodyBytes = ServerResponse::maximumBytes + 1;
    return limits;
}

ServerListModel::ServerListModel(UserDefaults& defaults, QObject* parent)
    : ServerListModel(defaults, Options{}, parent) {}

ServerListModel::ServerListModel(UserDefaults& defaults, Options options, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_options(std::move(options)),
      m_favorites(storedFavorites(defaults)) {
    // An ephemeral session: no cookie store, no disk cache.
    m_network.setCookieJar(nullptr);
    m_network.setCache(nullptr);
    connect(&m_attemptWatcher, &QFutureWatcher<void>::canceled, this,
            &ServerListModel::cancelAttempt);
}

ServerListModel::~ServerListModel() {
    // Ends a request in flight without its answer reaching a half-destroyed model.
    delete m_transfer;
}

bool ServerListModel::isStale() const {
    return m_failed || !m_updatedAt || m_options.clock.monotonic() - *m_updatedAt > staleAfter;
}

QFuture<void> ServerListModel::refresh() {
    if (m_loading)
        return finishedCall();
    const auto now = m_options.clock.monotonic();
    if (m_lastAttempt && now - *m_lastAttempt < refreshInterval)
        return finishedCall();
    m_lastAttempt = now;
    setLoading(true);

    m_attempt.emplace();
    m_attempt->start();
    QFuture<void> future = m_attempt->future();
    m_attemptWatcher.setFuture(future);
    m_transfer = ApiRequest::get(m_network, WebApiHost::url(m_options.apiHost, serversPath), m_ssl,
                                 ServerRedirectPolicy(m_options.apiHost), m_options.limits,
                                 [this](ApiResponse response) { finishAttempt(response); });
    return future;
}

void ServerListModel::finishAttempt(const ApiResponse& response) {
    m_transfer = nullptr;
    // The answer is read off the main thread: a list of a few thousand
    // servers takes longer to parse than a frame lasts, and the views go on
    // drawing meanwhile. The outcome comes back here, unless the model is gone.
    thenQueued(QtConcurrent::run([response]() -> std::optional<QList<TruckServer>> {
                   try {
                       return serversIn(response);
                   } catch (const std::exception&) {
                       // Every refusal is the same to the views: the list is not current.
                       return std::nullopt;
                   }
               }),
               this, [this](std::optional<QList<TruckServer>> servers) {
                   concludeAttempt(std::move(servers));
               });
}

void ServerListModel::concludeAttempt(std::optional<QList<TruckServer>> servers) {
    // The caller may have given up while the answer was parsed, or before
    // the watcher has told us; either way the outcome is no longer wanted.
    if (!m_attempt->future().isCanceled()) {
        if (servers)
            publish(std::move(*servers));
        else
            setFailed(true);
    }
    endAttempt();
}

void ServerListModel::cancelAttempt() {
    if (!m_attempt || !m_transfer)
        return; // the answer came first
    delete m_transfer;
    endAttempt();
}

void ServerListModel::endAttempt() {
    setLoading(false);
    m_attempt->finish();
    m_attempt.reset();
}

void ServerListModel::publish(QList<TruckServer> servers) {
    m_servers = std::move(servers);
    emit serversChanged();
    m_updated = m_options.clock.wall();
    m_updatedAt = m_options.clock.monotonic();
    emit updatedChanged();
    emit staleChanged();
    setFailed(false);
}

void ServerListModel::setLoading(bool loading) {
    m_loading = loading;
    emit loadingChanged();
}

void ServerListModel::setFailed(bool failed) {
    m_failed = failed;
    emit failedChanged();
    emit staleChanged();
}

void ServerListModel::toggleFavorite(qint64 id) {
    if (id < 1)
        return;
    QSet<qint64> favorites = m_favorites;
    if (!favorites.remove(id) && favorites.size() < maximumFavorites)
        favorites.insert(id);
    setFavorites(std::move(favorites));
}

void ServerListModel::replaceFavorites(const QList<qint64>& ids) {
    setFavorites(boundedFavorites(ids));
}

void ServerListModel::setFavorites(QSet<qint64> favorites) {
    m_favorites = std::move(favorites);
    emit favoritesChanged();
    storeFavorites(m_defaults, m_favorites);
}

} // namespace hn
