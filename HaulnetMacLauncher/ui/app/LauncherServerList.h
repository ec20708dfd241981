/*
 * Declares the ServerList implementation that forwards to a ServerListModel.
 */
#pragma once

#include "ui/viewmodels/servers/ServerList.h"

namespace hn {

// Only a reference is held, so the full class is needed in the .cpp alone.
class ServerListModel;

// Presents the service's ServerListModel as the face the server views see.
class LauncherServerList final : public ServerList {
    Q_OBJECT
public:
    explicit LauncherServerList(ServerListModel& model, QObject* parent = nullptr);

    QList<TruckServer> servers() const override;
    bool loading() const override;
    bool failed() const override;
    QDateTime updated() const override;
    QSet<qint64> favorites() const override;
    bool isStale() const override;
    QFuture<void> refresh() override;
    void toggleFavorite(qint64 id) override;
    void replaceFavorites(const QList<qint64>& ids) override;

private:
    // Not owned; it must outlive this object, which has no state of its own to answer from.
    ServerListModel& m_model;
};

} // namespace hn
