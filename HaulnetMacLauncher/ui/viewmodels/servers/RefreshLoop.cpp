/*
 * Repeats pass(), answered() and a pause for as long as both flags set by the view are true.
 * update() starts or stops this cycle only when the combined state changes, so setting a flag
 * twice starts no second pass.
 */
#include "ui/viewmodels/servers/RefreshLoop.h"

#include "ui/viewmodels/servers/ServerList.h"

namespace hn {

RefreshLoop::RefreshLoop(ServerList& list, std::function<bool()> fetches,
                         std::unique_ptr<LoopTimer> timer, QObject* parent)
    : QObject(parent), m_list(list), m_fetches(std::move(fetches)), m_timer(std::move(timer)) {
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &RefreshLoop::answered);
}

RefreshLoop::~RefreshLoop() {
    stop();
}

void RefreshLoop::setShown(bool shown) {
    m_shown = shown;
    update();
}

void RefreshLoop::setWindowActive(bool active) {
    m_windowActive = active;
    update();
}

void RefreshLoop::update() {
    const bool run = m_shown && m_windowActive;
    if (run == m_running)
        return;
    m_running = run;
    if (run)
        pass();
    else
        stop();
    emit runningChanged();
}

void RefreshLoop::pass() {
    emit passed();
    // A pass without a request still starts the pause, so passed() goes on and the condition is
    // asked again a minute later.
    if (!m_fetches()) {
        m_timer->start(pause, [this] { pass(); });
        return;
    }
    m_waiting = m_list.refresh();
    m_watcher.setFuture(*m_waiting);
}

void RefreshLoop::answered() {
    // A loop stopped meanwhile has let this answer go.
    if (!m_running || !m_waiting)
        return;
    m_waiting.reset();
    m_timer->start(pause, [this] { pass(); });
}

void RefreshLoop::stop() {
    m_timer->stop();
    if (m_waiting && !m_waiting->isFinished())
        m_waiting->cancel();
    // With m_waiting empty, answered() ignores a late finish of the dropped request.
    m_waiting.reset();
}

} // namespace hn
