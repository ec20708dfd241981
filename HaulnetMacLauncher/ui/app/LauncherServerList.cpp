/*
 * Connects the server list service to the ServerList interface in both directions: calls go down
 * to the service, and its change signals come up under the same names. No server data or
 * favourites are kept here, so each getter returns what the service holds at that moment.
 */
#include "ui/app/LauncherServerList.h"

#include "services/servers/ServerListModel.h"

namespace hn {

LauncherServerList::LauncherServerList(ServerListModel& model, QObject* parent)
    : ServerList(parent), m_model(model) {
    // Signals are joined to signals without a filter, so views are notified exactly as often as
    // the service emits.
    connect(&m_model, &ServerListModel::serversChanged, this, &ServerList::serversChanged);
    connect(&m_model, &ServerListModel::loadingChanged, this, &ServerList::loadingChanged);
    connect(&m_model, &ServerListModel::failedChanged, this, &ServerList::failedChanged);
    connect(&m_model, &ServerListModel::updatedChanged, this, &ServerList::updatedChanged);
    connect(&m_model, &ServerListModel::favoritesChanged, this, &ServerList::favoritesChanged);
    connect(&m_model, &ServerListModel::staleChanged, this, &ServerList::staleChanged);
}

QList<TruckServer> LauncherServerList::servers() const {
    return m_model.servers();
}

bool LauncherServerList::loading() const {
    return m_model.loading();
}

bool LauncherServerList::failed() const {
    return m_model.failed();
}

QDateTime LauncherServerList::updated() const {
    return m_model.updated();
}

QSet<qint64> LauncherServerList::favorites() const {
    return m_model.favorites();
}

bool LauncherServerList::isStale() const {
    return m_model.isStale();
}

// Returns the service's own future, so a caller that waits on it follows the service's work and
// not a copy made here.
QFuture<void> LauncherServerList::refresh() {
    return m_model.refresh();
}

void LauncherServerList::toggleFavorite(qint64 id) {
    m_model.toggleFavorite(id);
}

void LauncherServerList::replaceFavorites(const QList<qint64>& ids) {
    m_model.replaceFavorites(ids);
}

} // namespace hn
