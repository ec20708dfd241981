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

// The servers page: the refresh button, the game picker, the list's state
// (progress, failure, last update, nothing to show) and one card per server
// of the selected game. Its loop refreshes the list while the page is on
// screen.
class ServersPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(hn::ServerRows* cards READ cards CONSTANT)
    Q_PROPERTY(hn::RefreshLoop* loop READ loop CONSTANT)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(bool showsError READ showsError NOTIFY changed)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY changed)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY changed)
    // The game picker: the selected game's index in GameKinds::allCases().
    Q_PROPERTY(int gameIndex READ gameIndex NOTIFY changed)
    Q_PROPERTY(bool gamePickerEnabled READ gamePickerEnabled NOTIFY changed)

public:
    ServersPageModel(ServerList& list, ShellModel& shell, std::function<QLocale()> locale,
                     const LoopTimers& timers, QObject* parent = nullptr);

    ServerRows* cards() { return &m_cards; }
    RefreshLoop* loop() { return &m_loop; }
    // A request is in flight: the button waits for it.
    bool refreshEnabled() const;
    bool showsProgress() const;
    bool showsError() const;
    QString updatedText() const;
    // Nothing of the selected game to show, and no request that may bring it.
    bool showsEmpty() const;
    int gameIndex() const;
    // The game stays while a launch runs or an update is under way.
    bool gamePickerEnabled() const;

    // The refresh button: one refresh that does not end with the page, and
    // that the list holds back within a minute of its last request.
    Q_INVOKABLE void refresh();
    // Sets the launcher's game; the list holds both games, so nothing is fetched.
    Q_INVOKABLE void selectGame(int index);

    void retranslate();

signals:
    void changed();

private:
    ServerList& m_list;
    ShellModel& m_shell;
    std::function<QLocale()> m_locale;
    ServerRows m_cards;
    RefreshLoop m_loop;
};

} // namespace hn
