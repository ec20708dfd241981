#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

namespace hn {

// One server of the multiplayer service's list, as the service describes it.
// Only ever decoded (ServerResponse::parse); `id` is its identity in lists
// and the value kept as a favourite.
struct TruckServer {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString game MEMBER game CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(bool online MEMBER online CONSTANT)
    Q_PROPERTY(qint64 players MEMBER players CONSTANT)
    Q_PROPERTY(qint64 queue MEMBER queue CONSTANT)
    Q_PROPERTY(qint64 maxplayers MEMBER maxplayers CONSTANT)
    Q_PROPERTY(double occupancy READ occupancy CONSTANT)

public:
    TruckServer() = default;
    TruckServer(qint64 id, QString game, QString name, bool online, qint64 players, qint64 queue,
                qint64 maxplayers, std::optional<qint64> displayorder)
        : id(id), game(std::move(game)), name(std::move(name)), online(online), players(players),
          queue(queue), maxplayers(maxplayers), displayorder(displayorder) {}

    qint64 id = 0;
    QString game;                       // "ETS2" or "ATS" after parsing
    QString name;                       // shown as is, never translated
    bool online = false;                // the server accepts players
    qint64 players = 0;                 // connected now
    qint64 queue = 0;                   // waiting to join
    qint64 maxplayers = 0;              // capacity
    std::optional<qint64> displayorder; // the service's position; absent sorts by id

    // The fill of the server's bar, 0.0 to 1.0: a server over capacity shows
    // full, one without places empty.
    double occupancy() const;

    bool operator==(const TruckServer&) const = default;
};

} // namespace hn

Q_DECLARE_METATYPE(hn::TruckServer)
