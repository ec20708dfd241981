#pragma once

#include "engine/core/GameKind.h"
#include "services/servers/TruckServer.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class ServerList;
class ShellModel;

// The servers one list view shows, in the list's order, with what each row
// says: the servers of the selected game on the servers page (its cards), or
// only the favourites among them on the games page's card. The two differ
// in when a row reads stale: a card only while the last refresh failed, a
// favourite whenever the list is stale (also when it is merely old).
class ServerRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its view's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Kind { pageCards, favoriteRows };

    enum Role {
        serverIdRole = Qt::UserRole + 1,
        nameRole,
        onlineRole,
        stateTextRole,
        dotColorRole, // a card's dot: muted when stale, else green online, red offline
        playersTextRole,
        queueTextRole,
        occupancyRole,
        favoriteRole,
        starSymbolRole,
        starHintRole,
    };

    ServerRows(Kind kind, ServerList& list, ShellModel& shell, QObject* parent = nullptr);

    // The service's code of `game`: "ATS" for the American game, "ETS2"
    // for every other.
    static QString gameCode(GameKind game);
    // The last-update row: "servers.updated" and the time of day in the
    // short style of `locale`; empty when nothing has been fetched yet.
    static QString updatedText(const QDateTime& updated, const QLocale& locale);

    int count() const { return int(m_rows.size()); }
    const TruckServer& server(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The star of the row: the server goes into the favourites or out.
    Q_INVOKABLE void toggleFavorite(int row);

    // Every row's texts again (the language changed, or time passed).
    void retranslate();

signals:
    void countChanged();

private:
    bool stale() const;
    QList<TruckServer> shownServers() const;
    void rebuild();
    void rowsChanged(const QList<int>& roles);

    Kind m_kind;
    ServerList& m_list;
    ShellModel& m_shell;
    QList<TruckServer> m_rows;
};

} // namespace hn
