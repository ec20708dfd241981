#pragma once

#include "engine/probe/BottleProcessSnapshot.h"

#include <QProcessEnvironment>
#include <QString>

namespace hn::WineProcessProbe {

inline constexpr double defaultTimeoutSeconds = 10;

// Lists the Windows processes of a bottle: runs `winePath winedbg --command
// "info process"` with exactly `environment` (the caller names the bottle in
// it) and parses the answer. Blocks its thread until wine has ended or
// `timeoutSeconds` have passed, so callers run it off the main thread.
// The output goes through a private folder "Haulnet-process-probe-<UUID>" in
// `temporaryFolder`, which is gone again when this returns, whatever the outcome.
// Throws WineProcessProbeError (timedOut, failed, unrecognizedOutput), or
// std::runtime_error when the folder or file cannot be made, wine cannot be
// started, or the output is not UTF-8.
BottleProcessSnapshot read(const QString& winePath, const QProcessEnvironment& environment,
                           const QString& temporaryFolder,
                           double timeoutSeconds = defaultTimeoutSeconds);

} // namespace hn::WineProcessProbe
