#pragma once

#include "ui/viewmodels/servers/LoopTimer.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace hn {

class ServerList;

// A list view's refresh loop: while the view is on screen and its window is
// active, it asks the list for a refresh, waits for the answer, pauses a
// minute and asks again. The view leaving the screen or the window losing
// its activity cancels the request the loop waits for (which leaves the
// failure state as it was); coming back starts a fresh loop, whose first
// request the list holds back when the last one is less than a minute old.
// The view binds `shown` and `windowActive`.
class RefreshLoop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its view's model")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY runningChanged)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY runningChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static constexpr std::chrono::seconds pause{60};

    // `fetches` says, at each pass, whether the pass asks for a refresh.
    RefreshLoop(ServerList& list, std::function<bool()> fetches, std::unique_ptr<LoopTimer> timer,
                QObject* parent = nullptr);
    ~RefreshLoop() override;

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    bool windowActive() const { return m_windowActive; }
    void setWindowActive(bool active);
    bool running() const { return m_running; }

signals:
    void runningChanged();
    // At the start of every pass: what depends on the time is read again.
    void passed();

private:
    void update();
    void pass();
    void answered();
    void stop();

    ServerList& m_list;
    std::function<bool()> m_fetches;
    std::unique_ptr<LoopTimer> m_timer;
    bool m_shown = false;
    bool m_windowActive = false;
    bool m_running = false;
    // The refresh this loop waits for.
    std::optional<QFuture<void>> m_waiting;
    QFutureWatcher<void> m_watcher;
};

} // namespace hn
