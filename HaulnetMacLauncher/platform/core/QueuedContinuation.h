#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <utility>

namespace hn {

// Hands the result of `future` to `handler` on `context`'s thread through its event queue, so
// always after whoever started the work has returned. QFuture::then(context, ...) alone calls
// the handler at once, inside the caller, when the work ended before the continuation was
// attached (a quick job on an idle pool): a model would then publish its outcome before the
// call that started the work is over. Nothing is handed over once `context` is gone.
template <typename T, typename Handler>
void thenQueued(QFuture<T> future, QObject* context, Handler handler) {
    future.then(context, [context, handler = std::move(handler)](const T& value) mutable {
        QMetaObject::invokeMethod(
            context, [handler = std::move(handler), value]() mutable { handler(value); },
            Qt::QueuedConnection);
    });
}

} // namespace hn
