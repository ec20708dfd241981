#include "ui/viewmodels/servers/LoopTimer.h"

#include <QTimer>

namespace hn {
namespace {

class QtLoopTimer final : public LoopTimer {
public:
    QtLoopTimer() {
        m_timer.setSingleShot(true);
        // A minute's pause need not be exact; a coarse timer wakes the
        // machine less.
        m_timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto fire = std::exchange(m_fire, nullptr))
                fire();
        });
    }

    void start(std::chrono::milliseconds span, std::function<void()> fire) override {
        m_fire = std::move(fire);
        m_timer.start(span);
    }

    void stop() override {
        m_timer.stop();
        m_fire = nullptr;
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

std::unique_ptr<LoopTimer> LoopTimer::system() {
    return std::make_unique<QtLoopTimer>();
}

} // namespace hn
