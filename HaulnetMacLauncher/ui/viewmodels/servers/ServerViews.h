#pragma once

#include "ui/viewmodels/servers/FavoriteServersModel.h"
#include "ui/viewmodels/servers/LoopTimer.h"
#include "ui/viewmodels/servers/ServersPageModel.h"

#include <QLocale>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

namespace hn {

class ContentViewModel;
class ServerList;

// The view models of the server list's views, made once per window: the
// servers page and the games page's favourites card, whose button leads to
// the page. QML sees it as the required property `servers` of these views.
class ServerViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(hn::ServersPageModel* page READ page CONSTANT)
    Q_PROPERTY(hn::FavoriteServersModel* favorites READ favorites CONSTANT)

public:
    struct Services {
        ContentViewModel& window;
        ServerList& list;
        // The window's locale, for the time of the last update.
        std::function<QLocale()> locale = interfaceLocale;
        // The pauses of the two refresh loops.
        LoopTimers timers = &LoopTimer::system;
    };

    explicit ServerViews(Services services, QObject* parent = nullptr);

    ServersPageModel* page() { return &m_page; }
    FavoriteServersModel* favorites() { return &m_favorites; }

    // The locale of the interface language saved now.
    static QLocale interfaceLocale();

private:
    ServersPageModel m_page;
    FavoriteServersModel m_favorites;
};

} // namespace hn
