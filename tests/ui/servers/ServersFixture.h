#pragma once

#include "engine/l10n/L.h"
#include "platform/core/MemoryUserDefaults.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/servers/ManualLoopTimer.h"
#include "ui/fixtures/servers/ScriptedServerList.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/servers/ServerViews.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace hn::test {

// A server as the list would hold it after parsing.
inline TruckServer server(qint64 id, const QString& game, const QString& name, bool online = true,
                          qint64 players = 10, qint64 queue = 0, qint64 maxplayers = 100) {
    return TruckServer(id, game, name, online, players, queue, maxplayers, std::nullopt);
}

// The window and the server views over a scripted list and shell; the two
// loops' pauses end only when a test elapses them, and the time of the last
// update is shown in German (24-hour) style.
class ServersFixture : public ::testing::Test {
protected:
    void SetUp() override { uiTestApp(); }

    ServerViews& views() {
        if (!m_views) {
            m_window = std::make_unique<ContentViewModel>(
                shell, defaults, [] { return MicrophoneStatus::authorized; }, QVariantMap{},
                center);
            m_views = std::make_unique<ServerViews>(ServerViews::Services{
                .window = *m_window,
                .list = list,
                .locale = [] { return QLocale(QLocale::German, QLocale::Germany); },
                .timers =
                    [this] {
                        pauses.push_back(std::make_shared<ManualLoopTimer::Pending>());
                        return std::make_unique<ManualLoopTimer>(pauses.back());
                    },
            });
        }
        return *m_views;
    }
    ContentViewModel& window() {
        views();
        return *m_window;
    }
    ServersPageModel& page() { return *views().page(); }
    FavoriteServersModel& card() { return *views().favorites(); }
    // The pauses of the page's loop and of the card's, in that order.
    ManualLoopTimer::Pending& pageLoopPause() {
        views();
        return *pauses.at(0);
    }
    ManualLoopTimer::Pending& cardLoopPause() {
        views();
        return *pauses.at(1);
    }

    // A listed state: fetched at 17:04, current.
    ScriptedServerList::State listed(QList<TruckServer> servers, QSet<qint64> favorites = {}) {
        ScriptedServerList::State state;
        state.servers = std::move(servers);
        state.updated = QDateTime(QDate(2026, 3, 1), QTime(17, 4));
        state.stale = false;
        state.favorites = std::move(favorites);
        return state;
    }

    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    ScriptedShellModel shell;
    ScriptedServerList list;
    MemoryUserDefaults defaults{{{QStringLiteral("setupCompletedVersion"), 1}}};
    NotificationCenter center;
    std::vector<std::shared_ptr<ManualLoopTimer::Pending>> pauses;

private:
    std::unique_ptr<ContentViewModel> m_window;
    std::unique_ptr<ServerViews> m_views;
};

} // namespace hn::test
