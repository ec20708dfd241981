#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hn {

// A Wine program the launcher starts and does not wait for: the Steam start, the bottle
// stop ("wineserver -k"), the stop after a failed watchdog. Its output goes to the null
// device; it is reaped when it ends, whoever still cares about it, so none lingers as a
// zombie. Needs a running QCoreApplication.
namespace BackgroundProcess {

// Starts `program` with `arguments` and exactly `environment`. Returns the platform's
// description of the failure when it cannot be started. `onEnded` (optional) runs on the
// main thread once it has ended, whatever its exit status.
std::optional<QString> start(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment,
                             std::function<void()> onEnded = {});

} // namespace BackgroundProcess
} // namespace hn
