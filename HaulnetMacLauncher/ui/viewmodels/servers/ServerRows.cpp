/*
 * Keeps a filtered copy of the list's servers and serves it to QML by row and role. New servers,
 * another game or, for favourite rows, changed favourites lead to rebuild(), which either updates
 * the rows in place or resets the model. Favourite and stale state are not stored in the copy:
 * data() asks the list for them at each read, so their signals need only name the roles to read
 * again.
 */
#include "ui/viewmodels/servers/ServerRows.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/ShellModel.h"
#include "ui/viewmodels/servers/FavoriteButton.h"
#include "ui/viewmodels/servers/ServerList.h"

#include <algorithm>

namespace hn {
namespace {

// Compares ids by position, so 1, 2 against 2, 1 counts as different and leads to a reset. Passing
// both ends makes lists of unequal length differ too.
bool sameServers(const QList<TruckServer>& a, const QList<TruckServer>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TruckServer& x, const TruckServer& y) { return x.id == y.id; });
}

// Stale wins over online: old data cannot tell whether the server is up now.
QString stateText(bool stale, bool online) {
    if (stale)
        return L(QStringLiteral("servers.stale"));
    return online ? L(QStringLiteral("servers.online")) : L(QStringLiteral("servers.offline"));
}

} // namespace

// m_rows is filled by shownServers(), which reads the kind, the list and the shell; these members
// must stay declared before m_rows so that they are set first.
ServerRows::ServerRows(Kind kind, ServerList& list, ShellModel& shell, QObject* parent)
    : QAbstractListModel(parent), m_kind(kind), m_list(list), m_shell(shell),
      m_rows(shownServers()) {
    connect(&m_list, &ServerList::serversChanged, this, &ServerRows::rebuild);
    connect(&m_shell, &ShellModel::gameChanged, this, &ServerRows::rebuild);
    connect(&m_list, &ServerList::favoritesChanged, this, [this] {
        // Favourites decide which servers the favourite rows hold, but on the page cards they
        // change only the star.
        if (m_kind == Kind::favoriteRows)
            rebuild();
        else
            rowsChanged({favoriteRole, starSymbolRole, starHintRole});
    });
    connect(&m_list, &ServerList::staleChanged, this, [this] {
        rowsChanged({stateTextRole, dotColorRole});
    });
}

QString ServerRows::gameCode(GameKind game) {
    return game == GameKind::ats ? QStringLiteral("ATS") : QStringLiteral("ETS2");
}

QString ServerRows::updatedText(const QDateTime& updated, const QLocale& locale) {
    if (!updated.isValid())
        return {};
    return L(QStringLiteral("servers.updated")) + QLatin1Char(' ') +
           locale.toString(updated.time(), QLocale::ShortFormat);
}

bool ServerRows::stale() const {
    return m_kind == Kind::pageCards ? m_list.failed() : m_list.isStale();
}

QList<TruckServer> ServerRows::shownServers() const {
    const QString code = gameCode(m_shell.game());
    // Fetched once before the loop rather than for each server; page cards do not filter by it.
    const QSet<qint64> favorites =
        m_kind == Kind::favoriteRows ? m_list.favorites() : QSet<qint64>{};
    QList<TruckServer> shown;
    for (const TruckServer& server : m_list.servers()) {
        if (server.game != code)
            continue;
        if (m_kind == Kind::favoriteRows && !favorites.contains(server.id))
            continue;
        shown.append(server);
    }
    return shown;
}

void ServerRows::rebuild() {
    QList<TruckServer> rows = shownServers();
    // The same servers with new figures, as every minute's refresh brings:
    // the rows stay (and the page its scroll position), only their values change.
    if (sameServers(rows, m_rows)) {
        m_rows = std::move(rows);
        rowsChanged({});
        return;
    }
    // The rows must change between these two calls, or attached views would hold indexes into the
    // old list. countChanged follows the swap, so count() is already new; it is also sent when the
    // servers differ but their number does not.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    emit countChanged();
}

// An empty role list means that every role may have changed. With three rows the range is 0 to 2;
// with none there is no valid range, so nothing is sent.
void ServerRows::rowsChanged(const QList<int>& roles) {
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), roles);
}

void ServerRows::retranslate() {
    rowsChanged({});
}

// The list is flat: a valid parent is a row, and rows have no children.
int ServerRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServerRows::data(const QModelIndex& index, int role) const {
    // Turns away an index that is invalid, out of range or from another model before at() is
    // called, which requires a row in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TruckServer& server = m_rows.at(index.row());
    const bool favorite = m_list.isFavorite(server.id);
    // A role not handled here, such as Qt::DisplayRole, falls through to the empty value at the
    // end.
    switch (Role(role)) {
    case serverIdRole:
        return server.id;
    case nameRole:
        return server.name;
    case onlineRole:
        return server.online;
    case stateTextRole:
        return stateText(stale(), server.online);
    case dotColorRole:
        if (stale())
            return LauncherStyle::muted();
        return server.online ? LauncherStyle::green() : QColor(Qt::red);
    case playersTextRole:
        // Shown as is: plain decimal numbers, the card with blanks around
        // the slash, the favourites' compact row without.
        return QString::number(server.players) +
               (m_kind == Kind::pageCards ? QStringLiteral(" / ") : QStringLiteral("/")) +
               QString::number(server.maxplayers);
    case queueTextRole:
        return L(QStringLiteral("servers.queue"), server.queue);
    case occupancyRole:
        return server.occupancy();
    case favoriteRole:
        return favorite;
    case starSymbolRole:
        return FavoriteButton::symbol(favorite);
    case starHintRole:
        return FavoriteButton::hint(favorite, server.name);
    }
    return {};
}

QHash<int, QByteArray> ServerRows::roleNames() const {
    return {
        {serverIdRole, "serverId"},   {nameRole, "name"},
        {onlineRole, "online"},       {stateTextRole, "stateText"},
        {dotColorRole, "dotColor"},   {playersTextRole, "playersText"},
        {queueTextRole, "queueText"}, {occupancyRole, "occupancy"},
        {favoriteRole, "favorite"},   {starSymbolRole, "starSymbol"},
        {starHintRole, "starHint"},
    };
}

// With three rows, 0 to 2 are accepted; -1 and 3 do nothing.
void ServerRows::toggleFavorite(int row) {
    if (row >= 0 && row < m_rows.size())
        m_list.toggleFavorite(m_rows.at(row).id);
}

} // namespace hn
