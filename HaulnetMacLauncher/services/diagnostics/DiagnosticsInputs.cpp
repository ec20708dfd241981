/*
 * Takes a snapshot of the launcher model, the bundles and the system for one report. Each field
 * that Machine leaves empty falls back to the running system, so a test can replace one source and
 * keep the others. Log files are not read here; only their paths are passed on.
 */
#include "services/diagnostics/DiagnosticsInputs.h"

#include "engine/core/GameKind.h"
#include "engine/model/LauncherModel.h"
#include "engine/privacy/DiagnosticPrivacy.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/MicrophoneAccess.h"
#include "platform/core/PlatformPaths.h"

namespace hn {
namespace {

// Gives the text under any Info.plist key; a missing key or a value of another type gives none,
// which lets the caller pick the placeholder.
std::optional<QString> shortVersion(const Bundle& bundle, const char* key) {
    const QVariant value = bundle.infoValue(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

DiagnosticsInputs DiagnosticsInputs::collect(const LauncherModel& model, const Machine& machine) {
    // value_or evaluates its argument first, so Bundle::main() is called even when a bundle was
    // given.
    const Bundle application = machine.application.value_or(Bundle::main());
    const Bundle crossOver(machine.crossOverApp.value_or(PlatformPaths::current().crossOverApp));
    MicrophoneAccess& microphone =
        machine.microphone ? *machine.microphone : MicrophoneAccess::system();

    DiagnosticsInputs inputs;
    inputs.version = shortVersion(application, "CFBundleShortVersionString").value_or("?");
    inputs.build = shortVersion(application, "CFBundleVersion").value_or("?");
    inputs.systemVersion = machine.systemVersion.value_or(SessionActivity::hostSystemVersion());
    inputs.crossOverVersion =
        shortVersion(crossOver, "CFBundleShortVersionString").value_or("unavailable");
    inputs.game = GameKinds::rawValue(model.game());
    // The enum's number goes into the report as it is, so its values must keep the meanings listed
    // at the field.
    inputs.microphoneStatus = static_cast<int>(microphone.status());
    inputs.checks = model.checks();
    inputs.console = model.logText();
    inputs.gameLog = model.gameLogURL();
    inputs.clientLogFolder = model.multiplayerLogDirectory();
    inputs.home = machine.home.value_or(DiagnosticPrivacy::defaultHome());
    return inputs;
}

DiagnosticsInputs DiagnosticsInputs::collect(const LauncherModel& model) {
    return collect(model, Machine{});
}

} // namespace hn
