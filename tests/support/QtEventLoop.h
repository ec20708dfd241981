#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>

namespace hn::test {

// The test program's one application object, made on first use; a program whose
// tests made one of their own (a QApplication, say) keeps that one.
inline QCoreApplication& coreApplication() {
    static QCoreApplication* app = [] {
        static int argc = 1;
        static char name[] = "hn_tests";
        static char* argv[] = {name, nullptr};
        return QCoreApplication::instance() ? QCoreApplication::instance()
                                            : new QCoreApplication(argc, argv);
    }();
    return *app;
}

// Runs the event loop until `done` holds and says whether it did. The bound only keeps a
// broken test from hanging the suite; nothing waits for it to pass, so it is far longer than
// a busy machine needs for anything a test waits for.
template <typename Done>
bool spinUntil(Done&& done, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    QDeadlineTimer deadline(bound);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

} // namespace hn::test
