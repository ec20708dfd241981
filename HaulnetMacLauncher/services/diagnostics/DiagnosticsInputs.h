#pragma once

#include "engine/bottle/EnvironmentCheck.h"
#include "platform/core/Bundle.h"

#include <QList>
#include <QString>
#include <optional>

namespace hn {

class LauncherModel;
class MicrophoneAccess;

// What the diagnostics report reads from the launcher and the machine, taken
// on the main thread when a report is prepared. Plain values, so the report
// is built off the main thread from a copy that shares nothing, and tests
// give their own.
struct DiagnosticsInputs {
    QString version = QStringLiteral("?"); // the launcher's short version
    QString build = QStringLiteral("?");
    QString systemVersion;
    QString crossOverVersion = QStringLiteral("unavailable");
    QString game;             // the selected game's raw value
    int microphoneStatus = 0; // 0 not determined, 1 restricted, 2 denied, 3 authorized
    QList<EnvironmentCheck> checks;
    QString console;         // the whole console text; the report reads its end
    QString gameLog;         // a file path
    QString clientLogFolder; // where the multiplayer client writes its logs
    QString home;            // the home folder that redaction hides

    // Where collect() looks besides the launcher model; the defaults are the
    // running program's bundle, the installed CrossOver, the system's
    // microphone gate, this OS's version and the user's home.
    struct Machine {
        std::optional<Bundle> application;      // Bundle::main() when none
        std::optional<QString> crossOverApp;    // PlatformPaths::current() when none
        MicrophoneAccess* microphone = nullptr; // MicrophoneAccess::system() when none
        std::optional<QString> systemVersion;
        std::optional<QString> home;
    };

    static DiagnosticsInputs collect(const LauncherModel& model, const Machine& machine);
    static DiagnosticsInputs collect(const LauncherModel& model);
};

} // namespace hn
