/*
 * Joins the favourite rows of the selected game with a refresh loop and with two texts that depend
 * on the row count. Signals of the list and the rows end in changed(), on which QML reads both
 * texts again.
 */
#include "ui/viewmodels/servers/FavoriteServersModel.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/servers/ServerList.h"

namespace hn {

FavoriteServersModel::FavoriteServersModel(ServerList& list, ShellModel& shell,
                                           std::function<QLocale()> locale,
                                           const LoopTimers& timers,
                                           std::function<void()> openServers, QObject* parent)
    : QObject(parent), m_list(list), m_locale(std::move(locale)),
      m_openServers(std::move(openServers)), m_rows(ServerRows::Kind::favoriteRows, list, shell),
      m_loop(
          list, [&list] { return !list.favorites().isEmpty(); }, timers()) {
    for (auto signal : {&ServerList::favoritesChanged, &ServerList::updatedChanged})
        connect(&m_list, signal, this, &FavoriteServersModel::changed);
    connect(&m_rows, &ServerRows::countChanged, this, &FavoriteServersModel::changed);
    // A favourite turns stale with age alone, which nothing signals; each
    // pass of the loop reads the rows again.
    connect(&m_loop, &RefreshLoop::passed, &m_rows, &ServerRows::retranslate);
}

// No rows can mean no favourites at all, or favourites of which none is shown, for instance three
// ids that all belong to servers of the other game; each case has its own text.
QString FavoriteServersModel::emptyText() const {
    if (m_rows.count() > 0)
        return {};
    return m_list.favorites().isEmpty() ? L(QStringLiteral("favorites.empty"))
                                        : L(QStringLiteral("favorites.unavailable"));
}

QString FavoriteServersModel::updatedText() const {
    if (m_rows.count() == 0)
        return {};
    return ServerRows::updatedText(m_list.updated(), m_locale());
}

void FavoriteServersModel::openServers() {
    if (m_openServers)
        m_openServers();
}

// The rows announce their own new texts; changed() covers the two texts made here.
void FavoriteServersModel::retranslate() {
    m_rows.retranslate();
    emit changed();
}

} // namespace hn
