#pragma once

#include "ui/viewmodels/servers/LoopTimer.h"
#include "ui/viewmodels/servers/RefreshLoop.h"
#include "ui/viewmodels/servers/ServerRows.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

namespace hn {

class ServerList;
class ShellModel;

// The games page's favourites card: the favourite servers of the selected
// game, a line when there is none to show, the last update, and the way to
// the servers page. Its loop refreshes the list only while there are
// favourites, so a user without any never fetches it from this card.
class FavoriteServersModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(hn::ServerRows* rows READ rows CONSTANT)
    Q_PROPERTY(hn::RefreshLoop* loop READ loop CONSTANT)
    // Why there are no rows; empty while there are.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // Empty without rows or before the first successful refresh.
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY changed)

public:
    FavoriteServersModel(ServerList& list, ShellModel& shell, std::function<QLocale()> locale,
                         const LoopTimers& timers, std::function<void()> openServers,
                         QObject* parent = nullptr);

    ServerRows* rows() { return &m_rows; }
    RefreshLoop* loop() { return &m_loop; }
    QString emptyText() const;
    QString updatedText() const;

    // The card's button: the servers page.
    Q_INVOKABLE void openServers();

    void retranslate();

signals:
    void changed();

private:
    ServerList& m_list;
    std::function<QLocale()> m_locale;
    std::function<void()> m_openServers;
    ServerRows m_rows;
    RefreshLoop m_loop;
};

} // namespace hn
