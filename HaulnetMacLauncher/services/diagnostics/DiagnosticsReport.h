#pragma once

#include "services/diagnostics/DiagnosticsInputs.h"

#include <QString>

namespace hn {

// The text of the diagnostics report: a header of known fields (never
// redacted), then the launcher's console, the game's log and the multiplayer
// client's newest log, each cut to its end first and then redacted.
class DiagnosticsReport {
public:
    DiagnosticsReport() = delete;

    static constexpr qsizetype consoleCharacters = 131072;
    static constexpr qint64 logBytes = 131072;

    static QString header(const DiagnosticsInputs& inputs);

    // The whole report. Reads the log files: call it off the main thread.
    static QString build(const QString& header, const DiagnosticsInputs& inputs);

    // The client log to report from `folder`: of the regular files named
    // "client_….txt", the most recently modified; of equal dates the first by
    // name, so the file system's listing order never decides. Empty when none
    // qualifies or the folder cannot be listed.
    static QString newestClientLog(const QString& folder);
};

} // namespace hn
