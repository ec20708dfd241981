#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <type_traits>
#include <utility>

namespace hn {

// Whether finished work ended in an exception (a cancelled future holds none).
template <typename T> bool endedInException(QFuture<T> done) {
    try {
        done.waitForFinished();
        return false;
    } catch (...) {
        return true;
    }
}

// Hands the outcome of `future` to `handler` on `context`'s thread through its event queue, so
// always after whoever started the work has returned, and never once `context` is gone. A
// handler of the result is called only when there is one; a handler of the future itself also
// when the work failed, so that it can read the error, not when it was cancelled.
//
// Qt's own QFuture::then(context, ...) is not used: it calls the handler at once, inside the
// caller, when the work ended before the continuation was attached (a quick job on an idle pool),
// and, when the work ends later, it reads the context's guard on the worker's thread and posts to
// the context from there, so a context destroyed at that moment (a sheet closed while its report
// is built) receives an event after its end. A watcher owned by the context is told through the
// context's own queue, and goes with it.
template <typename T, typename Handler>
void thenQueued(QFuture<T> future, QObject* context, Handler handler) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> done = watcher->future();
                         if constexpr (std::is_invocable_v<Handler&, QFuture<T>>) {
                             if (!done.isCanceled() || endedInException(done))
                                 handler(done);
                         } else if (!done.isCanceled()) {
                             handler(done.result());
                         }
                     });
    watcher->setFuture(std::move(future));
}

} // namespace hn
