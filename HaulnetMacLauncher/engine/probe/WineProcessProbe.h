#pragma once

#include "engine/probe/BottleProcessSnapshot.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QProcess;

namespace hn::WineProcessProbe {

inline constexpr double defaultTimeoutSeconds = 10;

// Lets whoever started a probe end it from its own thread, when it goes (the program quits):
// wine is killed and reaped within a moment, and read throws WineProcessProbeError(stopped).
// So no wine outlives the program, and the program's end does not wait for the time-out.
struct Stop {
    std::atomic_bool requested{false};
};

// Waits for the started wine to end and says whether it ended in time. The real one waits
// until the probe's one time-out has passed, however many tries came before; a test hands in
// one that decides when the time is up.
using Wait = std::function<bool(QProcess& wine)>;

// Lists the Windows processes of a bottle: runs `winePath
// C:\windows\system32\winedbg.exe --command "info process"` with exactly
// `environment` (the caller names the bottle in it) and parses the answer.
// Blocks its thread until wine has ended or `timeoutSeconds` have passed, so
// callers run it off the main thread.
// A wine that ends because it lost the race for the bottle's server folder to a
// Wine program starting beside it is run again after a short pause, up to three
// tries in all, each within what is left of the one time-out.
// The output goes through a private folder "Haulnet-process-probe-<UUID>" in
// `temporaryFolder`, which is gone again when this returns, whatever the outcome.
// Throws WineProcessProbeError (timedOut, failed, unrecognizedOutput), or
// std::runtime_error when the folder or a file cannot be made, wine cannot be
// started, or the output is not UTF-8.
BottleProcessSnapshot read(const QString& winePath, const QProcessEnvironment& environment,
                           const QString& temporaryFolder,
                           double timeoutSeconds = defaultTimeoutSeconds,
                           std::shared_ptr<const Stop> stop = nullptr);
// The same, with `wait` deciding when wine has taken too long and `deadline` whether enough is
// left of the time-out for another try.
BottleProcessSnapshot
read(const QString& winePath, const QProcessEnvironment& environment,
     const QString& temporaryFolder, const Wait& wait,
     const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever));

} // namespace hn::WineProcessProbe
