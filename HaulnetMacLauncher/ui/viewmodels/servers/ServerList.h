#pragma once

#include "services/servers/TruckServer.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>

namespace hn {

// What the server views read and call of the server-list model. The views
// depend on this face only, so the real ServerListModel plugs in through an
// adapter and the view models are tested against a scripted one.
class ServerList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<TruckServer> servers() const = 0;
    virtual bool loading() const = 0;
    virtual bool failed() const = 0;
    // Invalid before the first successful refresh.
    virtual QDateTime updated() const = 0;
    virtual QSet<qint64> favorites() const = 0;
    // Read afresh on every call: the passing of time alone is not signalled.
    virtual bool isStale() const = 0;

    // Finishes when the model is done with this call (at once when it sent
    // nothing); cancelling it cancels the request it sent.
    virtual QFuture<void> refresh() = 0;
    virtual void toggleFavorite(qint64 id) = 0;
    // The favourites become exactly `ids` (an imported settings record).
    virtual void replaceFavorites(const QList<qint64>& ids) = 0;

    bool isFavorite(qint64 id) const { return favorites().contains(id); }

signals:
    void serversChanged();
    void loadingChanged();
    void failedChanged();
    void updatedChanged();
    void favoritesChanged();
    void staleChanged();
};

} // namespace hn
