/*
 * Brings the game up to date through SteamCMD. update_game builds the two environments, picks the
 * Linux or the Windows SteamCMD, and then works in a fixed order: download_steamcmd fetches and
 * unpacks the tool if it is not there, running Steam clients are asked to close, and
 * install_via_steamcmd runs it once for each app. Two Wine prefixes are kept apart: steamcmdEnv
 * for SteamCMD itself, steamEnv for the one where Windows Steam may run. Failed folders, downloads
 * and unpacking end in a FatalError, while a closing command that cannot be started does not stop
 * the update.
 */
#include "steamcmd/GameUpdate.h"

#include "archive/SafeArchive.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "log/Logger.h"
#include "mods/ModUpdate.h"
#include "net/HttpsClient.h"
#include "steam/SteamClient.h"
#include "steamcmd/SteamCMD.h"

#include <cctype>
#include <filesystem>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// The SteamCMD archives are a few megabytes.
constexpr std::size_t maxSteamcmdArchiveBytes = 64u << 20;

// Works on its own copy of env, so setup.base stays free of these Wine settings for the native
// commands.
Environment withWine(Environment env, const std::string& prefix) {
    env["WINEDEBUG"] = "-all";
    env["WINEARCH"] = "win64";
    env["WINEPREFIX"] = prefix;
    return env;
}

std::string trimmedEnd(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.pop_back();
    }
    return text;
}

void createFolder(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        throw FatalError("Failed to create " + folder + ": " + osErrorText(ec.value()));
    }
}

bool wineAvailable(const std::string& wine, const Environment& env) {
    try {
        const int status =
            runProcess({{wine, "--version"}, env, ChildOutput::discard, ChildErrors::discard})
                .status;
        if (status == 0) {
            logDebug(format("Wine (%s) is available", wine.c_str()));
            return true;
        }
    } catch (const ProcessStartError&) {
    }
    logDebug("Wine is not available");
    return false;
}

std::string windowsPath(const std::string& wine, const std::string& folder,
                        const Environment& env) {
    ProcessResult result;
    try {
        result = runProcess({{wine, "winepath", "-w", folder}, env, ChildOutput::pipe,
                             ChildErrors::inherit});
    } catch (const ProcessStartError& error) {
        throw FatalError(std::string("Failed to convert game directory to Windows path: ") +
                         error.what());
    }
    if (result.status != 0) {
        throw FatalError("Failed to convert game directory to Windows path: winepath exited "
                         "with status " +
                         std::to_string(result.status));
    }
    // winepath ends its output with a line break; left on, it would become part of the folder name
    // handed to SteamCMD. Z:\games\r\n becomes Z:\games.
    return trimmedEnd(result.output);
}

// Runs a command for its effect alone; a failure to start it is of no concern.
void runIgnoringFailure(const std::vector<std::string>& command, const Environment& env) {
    try {
        runProcess({command, env, ChildOutput::inherit, ChildErrors::discard});
    } catch (const ProcessStartError&) {
    }
}

void closeNativeSteam(const Environment& env) {
    logDebug("Trying to close Flatpak version of Steam");
    runIgnoringFailure({"flatpak", "kill", "com.valvesoftware.Steam"}, env);
    // The check comes after the Flatpak kill, so a client that has already gone is not asked
    // again. The Wine words may be empty because the native check does not use them.
    if (check_steam_process(true, {}, env)) {
        logDebug("Closing Linux version of Steam");
        runIgnoringFailure({"steam", "-shutdown"}, env);
    }
}

void closeWindowsSteam(const Context& ctx, const std::string& wine, const Environment& steamEnv) {
    if (!check_steam_process(false, {wine}, steamEnv)) {
        return;
    }
    const std::string folder = ctx.args.wine_steam_dir.value_or("");
    logDebug(format("Closing Windows version of Steam in %s", folder.c_str()));
    try {
        // Steam takes its time to go; nobody waits for it.
        Process::start({{wine, (fs::path(folder) / "steam.exe").string(), "-shutdown"},
                        steamEnv,
                        ChildOutput::inherit,
                        ChildErrors::inherit});
    } catch (const ProcessStartError& error) {
        logWarning(std::string("Failed to ask Windows Steam to shut down: ") + error.what());
    }
}

std::string fetchArchive(const Context& ctx, const std::string& address) {
    if (address.empty()) {
        throw FatalError("Failed to retrieve SteamCMD: this build of haulnet-cli has no content "
                         "host configured");
    }
    try {
        HttpsClient client(ctx.net);
        HttpRequest request;
        request.maxBodyBytes = maxSteamcmdArchiveBytes;
        return client.get(address, request).body;
    } catch (const NetError& error) {
        throw FatalError(std::string("Failed to retrieve SteamCMD: ") + error.what());
    }
}

} // namespace

// The presence of path is the only test: an existing SteamCMD is kept, whatever its age, and no
// download is made. After unpacking the same test is made again, because an archive can unpack
// without an error and still not hold the expected file.
void download_steamcmd(const Context& ctx, const std::string& path, const std::string& address) {
    createFolder(ctx.dir.steamcmddir);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        logDebug("Retrieving SteamCMD");
        std::string bytes = fetchArchive(ctx, address);
        logDebug("Extracting SteamCMD");
        const std::string name = fs::path(path).filename().string();
        try {
            const SafeArchive archive(std::move(bytes));
            if (ctx.args.proton) {
                archive.unpackInto(ctx.dir.steamcmddir);
            } else {
                // The Wine path takes just the member named like path, steamcmd.exe; the Linux
                // archive is unpacked whole because steamcmd.sh needs the files beside it.
                archive.unpackInto(ctx.dir.steamcmddir,
                                   [&](std::string_view member) { return member == name; });
            }
        } catch (const ArchiveError& error) {
            throw FatalError(std::string("Failed to extract SteamCMD: ") + error.what());
        }
        if (!fs::is_regular_file(path, ec)) {
            throw FatalError("Failed to extract SteamCMD: the archive holds no " + name);
        }
    }
    logInfo(format("SteamCMD: %s", path.c_str()));
}

void install_via_steamcmd(const Context& ctx, const std::string& steamcmd_path,
                          const std::string& game_folder, const std::optional<std::string>& wine,
                          const Environment& env, const UserTerminal& terminal) {
    const Args& args = ctx.args;
    const std::string account = args.account.value_or("");
    SteamCMD steamcmd(ctx, steamcmd_path, wine, env, terminal);
    // Builds one SteamCMD command line. SteamCMD carries out its + commands in order, so the
    // install folder and the login stand before +app_update, and +quit ends it instead of leaving
    // its prompt open. The branch words go right after the AppID because they are options of
    // +app_update, as validate is: +app_update 100 -beta public validate +quit.
    const auto update = [&](const std::string& folder, const std::string& appid,
                            std::vector<std::string> branch) {
        std::vector<std::string> arguments = {"+force_install_dir", folder,     "+login",
                                              account,              "+app_update", appid};
        arguments.insert(arguments.end(), branch.begin(), branch.end());
        arguments.insert(arguments.end(), {"validate", "+quit"});
        return arguments;
    };
    if (args.proton) {
        if (args.skip_update_proton) {
            logInfo("Skipping updating Proton and Steam Runtime");
        } else {
            // An unset disable_steamruntime counts as false, so the runtime is updated by default.
            if (!args.disable_steamruntime.value_or(false)) {
                const std::string runtime = args.steamruntimedir.value_or("");
                createFolder(runtime);
                const auto appid = ctx.appid.steamruntimeLinux();
                if (!appid) {
                    throw FatalError("steamruntime.json names no \"Linux\" AppID");
                }
                logDebug(format("Updating Steam Runtime (AppID:%lld)", *appid));
                steamcmd.run(update(runtime, std::to_string(*appid), {}));
            }
            const std::string protondir = args.protondir.value_or("");
            createFolder(protondir);
            logDebug(format("Updating Proton (AppID:%s)", args.proton_appid.c_str()));
            steamcmd.run(update(protondir, args.proton_appid, {}));
        }
    }
    const std::string branch = determine_game_branch(ctx);
    logInfo(format("Game branch: %s", branch.c_str()));
    // args.gamedir is used and not game_folder: on the Wine path the latter is a Windows path such
    // as Z:\games, which does not name the same folder to this process.
    createFolder(args.gamedir.value_or(""));
    logDebug(format("Updating Game (AppID:%s)", args.steamid.c_str()));
    auto arguments = update(game_folder, args.steamid, {"-beta", branch});
    // Put in front of everything so that it holds before +app_update picks the files; without it
    // SteamCMD on Linux would look for Linux files of the game. The runtime and Proton are Linux
    // programs and go without it.
    arguments.insert(arguments.begin(), {"+@sSteamCmdForcePlatformType", "windows"});
    steamcmd.run(arguments);
}

void update_game(Context& ctx, const UpdateSetup& setup) {
    const Args& args = ctx.args;
    const std::string wine = environmentValue(setup.base, "WINE", "wine");
    Environment steamcmdEnv = withWine(setup.base, ctx.dir.steamcmdpfx);
    steamcmdEnv["WINEDLLOVERRIDES"] = "winex11.drv=";
    const std::string prefix = args.prefixdir.value_or("");
    // Proton keeps the Wine prefix itself in the pfx folder below the one it is given; plain Wine
    // uses prefixdir directly.
    const Environment steamEnv =
        withWine(setup.base, args.proton ? (fs::path(prefix) / "pfx").string() : prefix);
    createFolder(ctx.dir.steamcmdpfx);

    // On the Proton path Wine serves only to find and close Windows Steam, so its absence is no
    // error there.
    const bool haveWine = args.check_windows_steam && wineAvailable(wine, steamcmdEnv);
    std::string steamcmdPath;
    std::string address;
    std::string gameFolder = args.gamedir.value_or("");
    if (args.proton) {
        steamcmdPath = (fs::path(ctx.dir.steamcmddir) / "steamcmd.sh").string();
        address = ctx.url.steamcmdlnx;
    } else {
        if (!haveWine) {
            throw FatalError("Wine (" + wine + ") is not available.");
        }
        // The Windows SteamCMD works with Windows paths, so the folder is converted, /games to
        // Z:\games for instance. steamcmdPath stays a host path, since download_steamcmd looks the
        // file up on disk.
        gameFolder = windowsPath(wine, gameFolder, steamcmdEnv);
        steamcmdPath = (fs::path(ctx.dir.steamcmddir) / "steamcmd.exe").string();
        address = ctx.url.steamcmdwin;
    }
    download_steamcmd(ctx, steamcmdPath, address);
    // The closing comes after the download, so a failed download leaves the user's Steam running.
    if (ctx.isLinux) {
        closeNativeSteam(setup.base);
    }
    if (haveWine) {
        closeWindowsSteam(ctx, wine, steamEnv);
    }
    // SteamCMD always gets a whole environment: the Wine one on the Wine path, the tool's own
    // on the Proton path.
    install_via_steamcmd(ctx, steamcmdPath, gameFolder,
                         args.proton ? std::nullopt : std::optional<std::string>(wine),
                         args.proton ? setup.base : steamcmdEnv, setup.terminal);
}

} // namespace hn::cli
