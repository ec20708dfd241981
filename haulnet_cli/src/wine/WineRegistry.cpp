/*
 * Changes a prefix's registry by running Wine's own reg program. Callers build the environment
 * with registryEnvironment and pass it to runWineCommand, which runs one command to its end, so
 * changes happen in the order written.
 */
#include "wine/WineRegistry.h"

#include "core/FatalError.h"
#include "core/Format.h"
#include "log/Logger.h"

namespace hn::cli {

namespace {

// The first key's "Desktop" value names the desktop in use; the second key maps such a name to its
// size.
const char* const explorerKey = "HKCU\\Software\\Wine\\Explorer";
const char* const desktopsKey = "HKCU\\Software\\Wine\\Explorer\\Desktops";

} // namespace

bool is_envar_enabled(const Environment& env, const std::string& name) {
    const auto found = env.find(name);
    return found != env.end() && !found->second.empty() && found->second != "0";
}

Environment registryEnvironment(const Environment& env, const std::string& prefix, bool proton) {
    // Working on a copy leaves the caller's environment as it was.
    Environment registry = env;
    registry["WINEDEBUG"] = "-all";
    registry["WINEPREFIX"] = prefix;
    if (proton) {
        // The Proton variables switch a feature off and Wine's switch it on, so the sense is
        // turned round: PROTON_NO_ESYNC=1 gives WINEESYNC=0, while unset, empty or "0" gives 1.
        registry["WINEESYNC"] = is_envar_enabled(env, "PROTON_NO_ESYNC") ? "0" : "1";
        registry["WINEFSYNC"] = is_envar_enabled(env, "PROTON_NO_FSYNC") ? "0" : "1";
    }
    return registry;
}

void runWineCommand(const std::vector<std::string>& wine, const std::vector<std::string>& arguments,
                    const Environment& env, const std::string& what) {
    std::vector<std::string> command = wine;
    command.insert(command.end(), arguments.begin(), arguments.end());
    try {
        runProcess({command, env, ChildOutput::inherit, ChildErrors::inherit});
    } catch (const ProcessStartError& error) {
        throw FatalError("Failed to run " + what + ": " + error.what());
    }
}

void set_wine_desktop_registry(const Context& ctx, const Environment& env,
                               const std::string& prefix, const std::vector<std::string>& wine,
                               bool enable) {
    const Environment registry = registryEnvironment(env, prefix, ctx.args.proton);
    if (enable) {
        const std::string size = ctx.args.wine_desktop.value_or("");
        logInfo(format("Enabling Wine desktop (%s)", size.c_str()));
        // Both values are needed and share the name "Default": this one selects the desktop, the
        // next gives it its size.
        runWineCommand(
            wine,
            {"reg", "add", explorerKey, "/v", "Desktop", "/t", "REG_SZ", "/d", "Default", "/f"},
            registry, "reg");
        runWineCommand(
            wine, {"reg", "add", desktopsKey, "/v", "Default", "/t", "REG_SZ", "/d", size, "/f"},
            registry, "reg");
        return;
    }
    logInfo("Disabling Wine desktop");
    // Disabling removes both values that enabling writes. If one is already gone, reg's failing
    // status is ignored by runWineCommand, so disabling twice does not end the tool.
    runWineCommand(wine, {"reg", "delete", explorerKey, "/v", "Desktop", "/f"}, registry, "reg");
    runWineCommand(wine, {"reg", "delete", desktopsKey, "/v", "Default", "/f"}, registry, "reg");
}

} // namespace hn::cli
