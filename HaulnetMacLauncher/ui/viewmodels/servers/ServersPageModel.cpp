/*
 * Works out the page's state from the list and the shell at each read and keeps no copy of it.
 * Signals from both, and from the cards' count, end in the single changed(), on which QML reads
 * every property tied to it. The loop's condition is constantly true, so each of its passes asks
 * for a refresh.
 */
#include "ui/viewmodels/servers/ServersPageModel.h"

#include "engine/core/GameKind.h"
#include "ui/viewmodels/ShellModel.h"
#include "ui/viewmodels/servers/ServerList.h"

#include <algorithm>

namespace hn {

ServersPageModel::ServersPageModel(ServerList& list, ShellModel& shell,
                                   std::function<QLocale()> locale, const LoopTimers& timers,
                                   QObject* parent)
    : QObject(parent), m_list(list), m_shell(shell), m_locale(std::move(locale)),
      m_cards(ServerRows::Kind::pageCards, list, shell), m_loop(
                                                             list, [] { return true; }, timers()) {
    for (auto signal :
         {&ServerList::loadingChanged, &ServerList::failedChanged, &ServerList::updatedChanged})
        connect(&m_list, signal, this, &ServersPageModel::changed);
    connect(&m_shell, &ShellModel::stateChanged, this, &ServersPageModel::changed);
    connect(&m_shell, &ShellModel::gameChanged, this, &ServersPageModel::changed);
    connect(&m_cards, &ServerRows::countChanged, this, &ServersPageModel::changed);
}

bool ServersPageModel::refreshEnabled() const {
    return !m_list.loading();
}

bool ServersPageModel::showsProgress() const {
    return m_list.loading();
}

bool ServersPageModel::showsError() const {
    return m_list.failed();
}

QString ServersPageModel::updatedText() const {
    return ServerRows::updatedText(m_list.updated(), m_locale());
}

// While a request is in flight, missing cards do not yet count as an empty list.
bool ServersPageModel::showsEmpty() const {
    return m_cards.count() == 0 && !m_list.loading();
}

// The distance from the start is the index: the first game gives 0. A game absent from the list
// would give its size, one past the last index.
int ServersPageModel::gameIndex() const {
    const auto& games = GameKinds::allCases();
    return int(std::find(games.begin(), games.end(), m_shell.game()) - games.begin());
}

bool ServersPageModel::gamePickerEnabled() const {
    return !m_shell.isRunning() && !m_shell.updateSessionActive();
}

void ServersPageModel::refresh() {
    // Not the loop's request: leaving the page does not cancel it.
    m_list.refresh();
}

// The picker's condition is checked again here, whatever the view shows. An index of -1 or one
// equal to the number of games leaves the selection as it is.
void ServersPageModel::selectGame(int index) {
    const auto& games = GameKinds::allCases();
    if (!gamePickerEnabled() || index < 0 || index >= int(games.size()))
        return;
    m_shell.setGame(games[std::size_t(index)]);
}

void ServersPageModel::retranslate() {
    m_cards.retranslate();
    emit changed();
}

} // namespace hn
