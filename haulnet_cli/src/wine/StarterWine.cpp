/*
 * Runs a game under Wine from preparation to cleanup. The constructor derives the Wine environment
 * from the tool's own, and run then works in a fixed order: the native DLL, Steam, the Discord
 * bridge, the extra programs, a pause and the game. Programs started beside the game are kept in
 * running_, which is emptied after the game ends or, when a step throws, by the destructor. The
 * game's command line is put together from the Wine command, the program part and the option
 * words.
 */
#include "wine/StarterWine.h"

#include "config/ConfigFile.h"
#include "core/FatalError.h"
#include "log/Logger.h"
#include "steam/SteamClient.h"
#include "wine/ChildOutputRelay.h"
#include "wine/DiscordBridge.h"
#include "wine/GameOptions.h"
#include "wine/NativeD3dCompiler.h"
#include "wine/RunLog.h"

#include <cstdio>
#include <filesystem>

namespace hn::cli {

namespace {

namespace fs = std::filesystem;

} // namespace

// Members are initialised in the order of their declaration, so base_ must stay declared before
// env_ and the two commands, which all read it. WINE and WINESERVER can replace the default
// program names.
StarterWine::StarterWine(Context& ctx, ExtraPrograms extras, Environment base, Sleeper sleep)
    : ctx_(ctx), extras_(std::move(extras)), base_(std::move(base)), env_(base_),
      sleep_(std::move(sleep)), wineCommand_(environmentValue(base_, "WINE", "wine")),
      wineserverCommand_(environmentValue(base_, "WINESERVER", "wineserver")) {
    env_["WINEDEBUG"] = "-all";
    env_["WINEARCH"] = "win64";
    env_["WINEPREFIX"] =
        ctx_.args.prefixdir.value_or(ctx_.dir.default_prefixdir(ctx_.args.gameDataKey()));
}

// Covers a run that ended in an exception; after a normal run the list is already empty.
StarterWine::~StarterWine() {
    stopExtraProcesses();
}

void StarterWine::kill_active_procs() {
    try {
        // The environment carries WINEPREFIX, so "-k" reaches the wineserver of this prefix only.
        runProcess({{wineserverCommand_, "-k"}, env_, ChildOutput::inherit, ChildErrors::toOutput});
    } catch (const ProcessStartError& error) {
        throw FatalError(std::string("Failed to run wineserver: ") + error.what());
    }
}

bool StarterWine::needsNativeD3dCompiler() const {
    // The explicit option forces the setup. Otherwise only multiplayer with dx11 needs it, and the
    // check that reads and hashes the DLL comes last, so other games skip that work.
    return ctx_.args.activate_native_d3dcompiler_47 ||
           (ctx_.args.multiplayer() && ctx_.args.rendering_backend == "dx11" &&
            !is_d3dcompiler_setup_skippable(ctx_));
}

void StarterWine::startBeside(const std::vector<std::string>& wine, const std::string& program,
                              const std::string& what) {
    std::vector<std::string> command = wine;
    command.push_back(program);
    try {
        // Their output goes straight to ours, as the game's does.
        running_.push_back(
            Process::start({command, env_, ChildOutput::inherit, ChildErrors::toOutput}));
    } catch (const ProcessStartError& error) {
        throw FatalError("Failed to run " + what + ": " + error.what());
    }
}

void StarterWine::setup_wine_args(std::vector<std::string>& args) const {
    if (ctx_.args.wine_desktop) {
        args.push_back("explorer");
        args.push_back("/desktop=Haulnet," + *ctx_.args.wine_desktop);
    }
    const fs::path gamedir =
        ctx_.args.gamedir.value_or(ctx_.dir.default_gamedir(ctx_.args.gameDataKey()));
    // A singleplayer game gets its executable and nothing more. The injector's arguments go by
    // position: the game folder first, then the mod folder.
    if (ctx_.args.singleplayer) {
        args.push_back((gamedir / "bin/win_x64" / gameExecutableName(ctx_.args)).string());
        return;
    }
    args.push_back(ctx_.file.inject_exe);
    args.push_back(gamedir.string());
    args.push_back(ctx_.args.moddir.value_or(ctx_.dir.default_moddir));
}

void StarterWine::run() {
    const std::vector<std::string> wine = {wineCommand_};
    if (needsNativeD3dCompiler()) {
        // The untouched base_ is enough here, as registryEnvironment sets WINEDEBUG and WINEPREFIX
        // itself.
        activate_native_d3dcompiler_47(ctx_, base_, env_["WINEPREFIX"], wine);
    }

    const fs::path steamdir = ctx_.args.wine_steam_dir.value_or(
        (fs::path(env_["WINEPREFIX"]) / "dosdevices/c:/Program Files (x86)/Steam").string());
    wait_for_steam(ctx_, false, {(steamdir / File::loginvdf_inner).string()}, wine, env_, sleep_);

    if (!ctx_.args.without_wine_discord_ipc_bridge) {
        startBeside(wine, setup_wine_discord_ipc_bridge(ctx_), "the Discord bridge");
        // The bridge gets five seconds before anything else starts, whatever wait is configured
        // for the extra programs.
        sleep_(std::chrono::seconds(5));
    }
    for (const auto& program : extras_.executables) {
        startBeside(wine, program, program);
    }
    // A negative configured wait counts as zero.
    sleep_(std::chrono::seconds(std::max<long long>(extras_.waitSeconds, 0)));

    // A value set by the user is kept. An unset one becomes empty, so that the log entry below
    // lists it instead of leaving it out.
    env_.try_emplace("WINEDLLOVERRIDES", "");
    std::vector<std::string> command = wine;
    setup_wine_args(command);
    const auto options = gameOptionWords(ctx_.args);
    command.insert(command.end(), options.begin(), options.end());
    log_info_formatted_envars_and_args(
        "Wine", {"WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES", "WINEPREFIX"}, env_, command);

    runGame(command);
    stopExtraProcesses();
}

void StarterWine::runGame(const std::vector<std::string>& command) {
    const bool relay = ctx_.args.verbosity() > 0;
    Process game = [&] {
        try {
            // Without "-v" nobody reads the output, so it must not go into a pipe.
            return Process::start({command, env_, relay ? ChildOutput::pipe : ChildOutput::discard,
                                   ChildErrors::toOutput});
        } catch (const ProcessStartError& error) {
            throw FatalError("Failed to run " + wineCommand_ + ": " + error.what());
        }
    }();
    if (relay) {
        std::fputs("Wine output:\n", stdout);
        std::fflush(stdout);
        // Relaying has to come before the wait: a child blocks once its pipe is full, and a parent
        // that only waits would then never return.
        print_child_output(game);
    }
    game.wait();
}

void StarterWine::stopExtraProcesses() {
    for (auto& process : running_) {
        process.kill();
        // Waiting after the kill collects the ended process before its entry is dropped; clearing
        // the list makes a second call do nothing.
        process.wait();
    }
    running_.clear();
}

std::unique_ptr<GameStarterInterface> createWineStarter(Context& ctx, ConfigFile& cfg) {
    return std::make_unique<StarterWine>(
        ctx, ExtraPrograms{cfg.thirdparty_executables(), cfg.thirdparty_wait()});
}

} // namespace hn::cli
