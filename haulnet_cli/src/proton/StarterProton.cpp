/*
 * Starts the game through Proton, or stops what runs in its prefix, by assembling commands out of
 * word lists. The constructor fixes the folders, the Proton version, and whether the Steam Runtime
 * container or Flatpak Steam wraps the command. prepare() then rebuilds the environment and the
 * word lists, and the steps that launch Wine, Proton or the helper depend on it having run.
 * Starting goes on to set up the Wine prefix, add the game's variables, run the helper and wait
 * for its end. Helper copies made for a start live in a temporary folder that is removed at the
 * end or with the object.
 */
#include "proton/StarterProton.h"

#include "config/ConfigFile.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "core/JoinPath.h"
#include "log/Logger.h"
#include "steam/SteamClient.h"
#include "wine/ChildOutputRelay.h"
#include "wine/DiscordBridge.h"
#include "wine/GameOptions.h"
#include "wine/NativeD3dCompiler.h"
#include "wine/RunLog.h"
#include "wine/WineRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* flatpakSteam = "com.valvesoftware.Steam";

bool canRun(const fs::path& path) {
    return ::access(path.c_str(), R_OK | X_OK) == 0;
}

// The first list is taken by value, so callers can extend steamrt_ or proton_ without changing the
// member.
std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Meant for log lines: blanks inside a word are not quoted, so the text cannot be split back into
// words.
std::string joinedWords(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// Runs a command to its end with its output captured; a failure to start it or a non-zero
// status ends the tool ("Failed to run <what>: ..." or "<what> failed:" and the output).
void runChecked(const std::vector<std::string>& command, const Environment& env,
                const std::string& what) {
    ProcessResult result;
    try {
        result = runProcess({command, env, ChildOutput::pipe, ChildErrors::toOutput});
    } catch (const ProcessStartError& error) {
        throw FatalError("Failed to run " + what + ": " + error.what());
    }
    if (result.status != 0) {
        throw FatalError(what + " failed:\n" + result.output);
    }
}

} // namespace

std::vector<std::string> find_discord_ipc_sockets(const Environment& env) {
    const fs::path runtime = environmentValue(env, "XDG_RUNTIME_DIR", "/tmp");
    std::vector<std::string> sockets;
    for (const fs::path& folder :
         {runtime, runtime / "app/com.discordapp.Discord", runtime / "snap.discord"}) {
        // A folder that is missing or unreadable sets ec, which skips the loop, so it merely adds
        // no sockets.
        std::error_code ec;
        std::vector<std::string> found;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename().string().starts_with("discord-ipc-")) {
                found.push_back(it->path().string());
            }
        }
        // Directory order is unspecified; sorting inside each folder gives a stable list while the
        // order of the folders is kept.
        std::sort(found.begin(), found.end());
        sockets.insert(sockets.end(), found.begin(), found.end());
    }
    return sockets;
}

StarterProton::StarterProton(Context& ctx, ExtraPrograms extras, ProtonSetup setup)
    : ctx_(ctx), extras_(std::move(extras)), setup_(std::move(setup)),
      protondir_(ctx.args.protondir.value_or(ctx.dir.default_protondir)),
      prefixdir_(ctx.args.prefixdir.value_or(ctx.dir.default_prefixdir(ctx.args.gameDataKey()))),
      pfx_(joinPath(prefixdir_, "pfx")) {
    version_ = get_proton_version(protondir_);
    logInfo(format("Proton version is (major=%d, minor=%d)", version_.first, version_.second));
    flatpak_ = ctx_.args.flatpak_steam.value_or(false);
    // The container is left out on request, with Flatpak Steam, and for versions before 5.13, so
    // container_ and flatpak_ are never both true.
    container_ =
        !ctx_.args.disable_steamruntime.value_or(false) && !flatpak_ && runsInContainer(version_);
    logInfo(container_ ? "Using Steam Runtime container" : "Not using Steam Runtime container");
    if (!ctx_.args.without_wine_discord_ipc_bridge) {
        // Looked up once: the same list is later shared with the sandbox and decides whether the
        // bridge is started.
        sockets_ = find_discord_ipc_sockets(setup_.base);
    }
}

StarterProton::~StarterProton() {
    removeTemporaryFolder();
}

// Runs at the end of a start and again in the destructor; the reset makes the second call do
// nothing. Errors are ignored because a destructor must not throw.
void StarterProton::removeTemporaryFolder() {
    if (temporary_) {
        std::error_code ignored;
        fs::remove_all(*temporary_, ignored);
        temporary_.reset();
    }
}

std::string StarterProton::get_proton_dist_dir() const {
    // "dist" is the answer whenever files/bin/wine cannot be run, even if neither exists;
    // distributionWineRuns() tells whether the result is usable.
    return joinPath(protondir_, canRun(fs::path(protondir_) / "files/bin/wine") ? "files" : "dist");
}

bool StarterProton::distributionWineRuns() const {
    return canRun(fs::path(get_proton_dist_dir()) / "bin/wine");
}

std::string StarterProton::helperPath(const std::string& installed) const {
    // Only the file name is kept, so a helper at /a/b/helper.py becomes helper.py in the temporary
    // folder. As long as no copies have been made, the installed path is returned.
    return temporary_ ? (*temporary_ / fs::path(installed).filename()).string() : installed;
}

void StarterProton::copyHelpersForContainer() {
    // mkdtemp replaces the X's in this very string, so afterwards pattern is the name of the
    // created folder.
    std::string pattern =
        (fs::temp_directory_path() / "haulnet-cli-container-sharing-workaround-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw FatalError("Failed to create a temporary folder " + pattern + ": " +
                         osErrorText(errno));
    }
    // Recorded before any copying, so that the destructor removes the folder when a copy fails.
    temporary_ = pattern;
    logInfo(format("System-wide installation detected: %s", pattern.c_str()));
    std::vector<std::pair<const char*, std::string>> copies = {
        {"Copying Steam Runtime helper to %s", ctx_.file.steamruntime_helper},
        {"Copying Flatpak helper to %s", ctx_.file.flatpak_helper}};
    if (ctx_.args.multiplayer()) {
        copies.push_back({"Copying inject program to %s", ctx_.file.inject_exe});
    }
    for (const auto& [message, file] : copies) {
        const fs::path destination = *temporary_ / fs::path(file).filename();
        logDebug(format(message, destination.c_str()));
        std::error_code ec;
        fs::copy_file(file, destination, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            throw FatalError("Failed to copy " + file + " to " + destination.string() + ": " +
                             osErrorText(ec.value()));
        }
    }
}

std::vector<std::string> StarterProton::sharedPaths(const std::optional<std::string>& steamdir,
                                                    bool starting) {
    // Without a sandbox the child sees the file system as it is, and nothing needs to be shared.
    if (!container_ && !flatpak_) {
        return {};
    }
    const Args& args = ctx_.args;
    std::vector<std::string> paths = {
        args.gamedir.value_or(ctx_.dir.default_gamedir(args.gameDataKey())), protondir_, prefixdir_,
        ctx_.dir.haulnet_cli_data};
    if (args.singleplayer) {
        if (!flatpak_ && steamdir) {
            const auto libraries = get_steam_library_dirs(*steamdir);
            paths.insert(paths.end(), libraries.begin(), libraries.end());
        }
    } else {
        paths.push_back(args.moddir.value_or(ctx_.dir.default_moddir));
    }
    const std::string modules = ctx_.dir.scriptdir;
    // The added slash lets the folder itself match a systemFolder that ends in one: "/usr" becomes
    // "/usr/". When processes are only being stopped no helper runs, so no copies are made.
    if (starting && (modules + "/").starts_with(setup_.systemFolder)) {
        copyHelpersForContainer();
        paths.push_back(temporary_->string());
    } else {
        paths.push_back(modules);
    }
    paths.insert(paths.end(), sockets_.begin(), sockets_.end());
    logDebug("Shared paths: " + joinedWords(paths));
    return paths;
}

void StarterProton::prepare(const std::optional<std::string>& steamdir, bool starting) {
    logInfo(
        format("Steam installation directory: %s", steamdir ? steamdir->c_str() : "(not found)"));
    // Starting again from the base drops variables that an earlier call or setup_game_env() added.
    env_ = setup_.base;
    env_["STEAM_COMPAT_DATA_PATH"] = prefixdir_;
    if (steamdir) {
        env_["STEAM_COMPAT_CLIENT_INSTALL_PATH"] = *steamdir;
    }
    // This may create the helper copies, so it has to come before helperPath() is used below.
    const auto paths = sharedPaths(steamdir, starting);
    steamrt_.clear();
    if (container_) {
        steamrt_.push_back(
            joinPath(ctx_.args.steamruntimedir.value_or(ctx_.dir.default_steamruntimedir), "run"));
        // Paths "/a" and "/b" give: run --filesystem /a --filesystem /b --, and what is appended
        // later is the command for the container.
        for (const auto& path : paths) {
            steamrt_.insert(steamrt_.end(), {"--filesystem", path});
        }
        steamrt_.push_back("--");
    }
    flatpakWords_.clear();
    if (flatpak_) {
        flatpakWords_ = {"flatpak", "run", "--command=python3"};
        for (const auto& path : paths) {
            flatpakWords_.push_back("--filesystem=" + path);
        }
        flatpakWords_.push_back(flatpakSteam);
        flatpakWords_.push_back(helperPath(ctx_.file.flatpak_helper));
    }
    const fs::path bin = fs::path(get_proton_dist_dir()) / "bin";
    wine_ = joined(steamrt_, {(bin / "wine").string()});
    wineserver_ = joined(steamrt_, {(bin / "wineserver").string()});
    // Added only after wine_ and wineserver_ took their copies: those are programs of their own,
    // whereas steamrt_ must from now on run a script. Without a container this leaves just the
    // interpreter.
    steamrt_.push_back(setup_.interpreter);
    proton_ = {setup_.interpreter, joinPath(protondir_, "proton"), "run"};
}

void StarterProton::prepareDistribution() {
    // Relies on proton_ and env_, so prepare() must have run. proton_ holds no container words, so
    // wineboot runs outside the container.
    runChecked(joined(proton_, {"wineboot"}), env_, "wineboot");
}

bool StarterProton::needsNativeD3dCompiler() const {
    // The option forces it; otherwise it takes multiplayer with dx11, and only then is the
    // skippable check asked.
    return ctx_.args.activate_native_d3dcompiler_47 ||
           (ctx_.args.multiplayer() && ctx_.args.rendering_backend == "dx11" &&
            !is_d3dcompiler_setup_skippable(ctx_));
}

void StarterProton::setup_game_env(Environment& env,
                                   const std::optional<std::string>& steamdir) const {
    if (!ctx_.args.disable_proton_overlay.value_or(false) && steamdir) {
        const std::string overlay = (fs::path(*steamdir) / File::overlayrenderer_inner).string();
        const auto preload = env.find("LD_PRELOAD");
        // An existing value is kept in front: "a.so" becomes "a.so:" plus the overlay's path.
        // Without a Steam folder there is no overlay to add.
        env["LD_PRELOAD"] = preload == env.end() ? overlay : preload->second + ":" + overlay;
    }
    env["SteamAppId"] = ctx_.args.steamid;
    env["SteamGameId"] = ctx_.args.steamid;
    env["PROTON_USE_WINED3D"] = ctx_.args.use_wined3d ? "1" : "0";
}

std::vector<std::string> StarterProton::determine_env_print(const Environment& env) {
    std::vector<std::string> names = {"SteamAppId", "SteamGameId"};
    if (env.count("LD_PRELOAD") != 0) {
        names.push_back("LD_PRELOAD");
    }
    names.insert(names.end(), {"PROTON_USE_WINED3D", "STEAM_COMPAT_CLIENT_INSTALL_PATH",
                               "STEAM_COMPAT_DATA_PATH"});
    return names;
}

std::vector<std::string> StarterProton::gameArguments() const {
    const Args& args = ctx_.args;
    const fs::path gamedir = args.gamedir.value_or(ctx_.dir.default_gamedir(args.gameDataKey()));
    std::vector<std::string> words;
    if (args.singleplayer) {
        words.push_back((gamedir / "bin/win_x64" / gameExecutableName(args)).string());
    } else {
        // In multiplayer the inject program is run in place of the game and receives the game and
        // mod folders as its first arguments. helperPath() picks the temporary copy when one was
        // made, since then only that folder is shared.
        words = {helperPath(ctx_.file.inject_exe), gamedir.string(),
                 args.moddir.value_or(ctx_.dir.default_moddir)};
    }
    return joined(words, gameOptionWords(args));
}

std::vector<std::string> StarterProton::helperOptions() const {
    std::vector<std::string> options;
    // With no socket found there is nothing to bridge to, so neither the bridge nor its early wait
    // is passed on.
    if (!ctx_.args.without_wine_discord_ipc_bridge && !sockets_.empty()) {
        options = {"--early-executable", setup_wine_discord_ipc_bridge(ctx_),
                   "--early-wait-before-start", "5"};
    }
    for (const auto& program : extras_.executables) {
        options.insert(options.end(), {"--executable", program});
    }
    // A negative wait is raised to 0. One program "a.exe" and a wait of 10 give: --executable
    // a.exe --wait-before-start 10.
    options.insert(options.end(), {"--wait-before-start",
                                   std::to_string(std::max<long long>(extras_.waitSeconds, 0))});
    if (ctx_.args.verbosity() == 1) {
        options.push_back("-v");
    } else if (ctx_.args.verbosity() > 1) {
        options.push_back("-vv");
    }
    return options;
}

void StarterProton::shutdown_flatpak_steam() const {
    if (!flatpak_) {
        return;
    }
    ProcessResult running;
    try {
        running = runProcess({{"flatpak", "ps", "--columns=application"},
                              env_,
                              ChildOutput::pipe,
                              ChildErrors::inherit});
    } catch (const ProcessStartError& error) {
        throw FatalError(std::string("Failed to run flatpak: ") + error.what());
    }
    // The listing is searched as a whole, and when Steam is not in it nothing is killed.
    if (running.output.find(flatpakSteam) != std::string::npos) {
        logInfo("Shutting down already running Steam");
        try {
            runProcess({{"flatpak", "kill", flatpakSteam}, env_});
        } catch (const ProcessStartError& error) {
            throw FatalError(std::string("Failed to run flatpak: ") + error.what());
        }
    }
}

void StarterProton::run() {
    logDebug(format("Creating directory %s if it doesn't exist", prefixdir_.c_str()));
    std::error_code ec;
    fs::create_directories(prefixdir_, ec);
    if (ec) {
        throw FatalError("Failed to create " + prefixdir_ + ": " + osErrorText(ec.value()));
    }
    // Steam must run before the game starts; with Flatpak Steam it is started through the
    // helper instead.
    const std::optional<std::string> steamdir =
        flatpak_
            ? std::optional<std::string>(ctx_.dir.flatpak_steamdir)
            : wait_for_steam(ctx_, true, native_login_files(ctx_), {}, setup_.base, setup_.sleep);
    // Needs the Steam folder from above, and must precede the steps below that use env_, wine_ or
    // proton_.
    prepare(steamdir, true);

    const bool d3dcompiler = needsNativeD3dCompiler();
    logDebug(format("Whether to setup native d3dcompiler_47: %s", d3dcompiler ? "True" : "False"));
    if (!distributionWineRuns() || d3dcompiler) {
        prepareDistribution();
    }
    if (d3dcompiler) {
        activate_native_d3dcompiler_47(ctx_, env_, pfx_, wine_);
    }
    if (ctx_.args.wine_desktop) {
        set_wine_desktop_registry(ctx_, env_, pfx_, wine_, true);
    }
    // Comes after wineboot and the registry step, which therefore run without the overlay preload
    // and the game's identifiers.
    setup_game_env(env_, steamdir);
    const std::vector<std::string> proton = joined(proton_, gameArguments());
    shutdown_flatpak_steam();
    log_info_formatted_envars_and_args("Steam Runtime helper", determine_env_print(env_), env_,
                                       proton);

    const auto options = helperOptions();
    logDebug("Helper arguments: " + joinedWords(options));
    // The final order is Flatpak words, container words, interpreter, helper, helper options,
    // "--", then Proton with the game's arguments. The "--" separates the helper's own options
    // from the command it is given.
    std::vector<std::string> command = joined(flatpakWords_, steamrt_);
    command.push_back(helperPath(ctx_.file.steamruntime_helper));
    command = joined(joined(command, options), {"--"});
    command = joined(command, proton);

    const bool relay = ctx_.args.verbosity() > 0;
    try {
        Process helper =
            Process::start({command, env_, relay ? ChildOutput::pipe : ChildOutput::discard,
                            ChildErrors::toOutput});
        // The pipe has to be drained before the wait, otherwise a full one would block the helper
        // and the wait would not end.
        if (relay) {
            print_child_output(helper);
        }
        helper.wait();
    } catch (const ProcessStartError& error) {
        throw FatalError("Failed to run the Steam Runtime helper: " + std::string(error.what()));
    }
    // Takes back the desktop setting made before the start, once the helper has ended.
    if (ctx_.args.wine_desktop) {
        set_wine_desktop_registry(ctx_, env_, pfx_, wine_, false);
    }
    removeTemporaryFolder();
}

void StarterProton::kill_active_procs() {
    // Stopping the prefix's processes needs no Steam, so none is started for it.
    prepare(get_steamdir(ctx_), false);
    if (!distributionWineRuns()) {
        prepareDistribution();
    }
    // wineserver is called directly, not through the proton script, so it must be told the prefix
    // itself; the copy keeps WINEPREFIX out of env_.
    Environment env = env_;
    env["WINEPREFIX"] = pfx_;
    runChecked(joined(wineserver_, {"-k"}), env, "wineserver");
}

std::unique_ptr<GameStarterInterface> createProtonStarter(Context& ctx, ConfigFile& cfg) {
    return std::make_unique<StarterProton>(
        ctx, ExtraPrograms{cfg.thirdparty_executables(), cfg.thirdparty_wait()});
}

} // namespace hn::cli
