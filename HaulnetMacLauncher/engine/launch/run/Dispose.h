#pragma once

#include <QObject>
#include <QPointer>

namespace hn {

// Stops a task of a launch and lets it go once its current signal, if any, has returned:
// it may be the sender of the signal that ends it.
template <typename Task> void dispose(QPointer<Task>& task) {
    if (!task)
        return;
    task->cancel();
    task->disconnect();
    task->deleteLater();
    task.clear();
}

} // namespace hn
