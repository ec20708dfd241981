/*
 * Runs the tool from its command line to its exit status. runProgram computes the folder, file and
 * host tables, parses the arguments and answers help, usage errors and the version itself. The
 * rest goes to runActions, which sets up the log, reads the configuration, checks the arguments,
 * and then either updates the tool itself or updates the game and mods and stops or starts the
 * game. One Context, passed by reference, carries the arguments and tables through these steps.
 * Failures travel as exceptions, and runProgram turns FatalError and other standard exceptions
 * into status 1.
 */
#include "flow/Program.h"

#include "args/ArgChecks.h"
#include "args/CommandLine.h"
#include "config/ConfigFile.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "core/JoinPath.h"
#include "flow/VersionString.h"
#include "log/Logger.h"
#include "mods/ModUpdate.h"
#include "proton/StarterProton.h"
#include "steam/SteamClient.h"
#include "steamcmd/GameUpdate.h"
#include "wine/StarterWine.h"
#include "selfupdate/SelfUpdate.h"

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace hn::cli {
namespace {

// A missing file fails like a forbidden one, and when several mode bits are given, all of them
// must be granted.
bool canAccess(const std::string& path, int mode) {
    return access(path.c_str(), mode) == 0;
}

void requireInjector(const Context& context) {
    if (canAccess(context.file.inject_exe, R_OK)) {
        return;
    }
    // Without a configured address the message still reads as a sentence: "download a release
    // archive from the project's releases page".
    const std::string releases = context.url.project_releases.empty()
                                     ? "the project's releases page"
                                     : context.url.project_releases;
    const std::string notes = context.url.project_doc_inst.empty()
                                  ? "the installation notes on the project page"
                                  : context.url.project_doc_inst;
    throw FatalError("DLL inject program (\"" + context.file.inject_exe +
                     "\") is missing.\n"
                     "\n"
                     "Get it in one of these ways:\n"
                     "  * install haulnet-cli as a package, or\n"
                     "  * download a release archive from " +
                     releases +
                     ",\n"
                     "    unpack it and run haulnet-cli from there, or\n"
                     "  * build \"haulnet-cli.exe\" with mingw-w64 and put it into\n"
                     "    " +
                     context.dir.scriptdir +
                     "\n"
                     "For details, read " +
                     notes + ".");
}

void requireProtonFiles(const Args& args) {
    const std::string protondir = args.protondir.value_or("");
    if (!canAccess(joinPath(protondir, "proton"), R_OK)) {
        throw FatalError("Proton is not found in " + protondir);
    }
    // With the runtime disabled, its folder is not looked at, so it may be missing or read-only.
    if (args.disable_steamruntime.value_or(false)) {
        return;
    }
    const std::string runtime = args.steamruntimedir.value_or("");
    if (!canAccess(joinPath(runtime, "run"), R_OK | X_OK)) {
        throw FatalError("Steam Runtime is not found in " + runtime +
                         "\nUpdate the game or start with \"--disable-steamruntime\" option"
                         "\nto disable the Steam Runtime");
    }
    // A runtime without "var" passes; only an existing one must be writable. The error_code
    // overload of exists() returns false on a failed lookup instead of throwing, so that case
    // passes this part too.
    const std::string var = joinPath(runtime, "var");
    std::error_code ec;
    if (!canAccess(runtime, R_OK | W_OK | X_OK) ||
        (std::filesystem::exists(var, ec) && !canAccess(var, R_OK | W_OK | X_OK))) {
        throw FatalError("The Steam Runtime directory (" + runtime +
                         ") and\n"
                         "the \"var\" subdirectory must be writable");
    }
}

void startOrKill(Context& context, const ProgramEnvironment& environment, ConfigFile& config) {
    Args& args = context.args;
    if (args.proton) {
        requireProtonFiles(args);
    }
    const bool sdl2 = environment.steps.check_libsdl2 ? environment.steps.check_libsdl2()
                                                      : check_libsdl2(context.isLinux);
    if (!sdl2) {
        throw FatalError("SDL2 was not found on your system.");
    }
    // A reference picks one of the two injected factories without copying the std::function.
    auto& create =
        args.proton ? environment.steps.createProtonStarter : environment.steps.createWineStarter;
    auto starter = create(context, config);
    logDebug(format("Created starter for %s", starter->runner_name().c_str()));
    // Killing comes before starting, so that with both options set the old processes are stopped
    // first and the new game is not hit.
    if (args.kill_procs) {
        logInfo("Killing running processes");
        starter->kill_active_procs();
    }
    if (args.start) {
        logInfo("Starting game");
        starter->run();
    }
}

// Rethrows a ConfigError as a FatalError that names the configuration file, so that runProgram
// prints it without the "Unexpected error" prefix. fillSettings does the same for the later
// parsing.
ConfigFile readConfiguration(Context& context) {
    try {
        return ConfigFile(context, context.args.configfile);
    } catch (const ConfigError& error) {
        throw FatalError("Invalid configuration found in " + context.args.configfile + ":\n" +
                         error.what());
    }
}

void fillSettings(Context& context, ConfigFile& config) {
    try {
        config.parse_settings();
    } catch (const ConfigError& error) {
        throw FatalError("Invalid configuration found in " + context.args.configfile + ":\n" +
                         error.what());
    }
}

// Steps 5 to 17 of the flow, after the command line has been read.
int runActions(Context& context, const ProgramEnvironment& environment) {
    Args& args = context.args;
    process_actions_gamenames(args);
    // create() resets the logger, which closes any log file, so it has to run before
    // add_file_handler.
    Logger::root().create(args.verbosity(), environment.err);
    check_args_errors_early(context);
    ConfigFile config = readConfiguration(context);
    // The log file is added before the settings are parsed, so messages logged during parsing
    // reach it too. An empty path adds no file, and one that cannot be opened only logs a warning;
    // the run goes on either way.
    Logger::root().add_file_handler(config.logfile());
    fillSettings(context, config);
    requireInjector(context);
    // A self-update ends the run here: update, kill and start options given with it are not
    // carried out.
    if (args.self_update) {
        perform_self_update(context, SelfUpdateSettings{environment.build.releasePublicKey});
        return 0;
    }
    AccountDetector detectAccount;
    // The wrapper is made only for a step that is set. Wrapping an empty one would give a detector
    // that looks usable but throws std::bad_function_call when called.
    if (environment.steps.detectAccount) {
        detectAccount = [&] { return environment.steps.detectAccount(context); };
    }
    check_args_errors(context, detectAccount);
    if (args.update) {
        logDebug("Updating game files");
        environment.steps.update_game(context);
    }
    if (args.multiplayer()) {
        logDebug("Updating mod files");
        environment.steps.update_mod(context);
    }
    if (args.kill_procs || args.start) {
        startOrKill(context, environment, config);
    }
    return 0;
}

} // namespace

// Inside the constructor the plain names mean the members, so the qualified names are needed to
// reach the free functions. check_libsdl2 is left empty on purpose of its default: startOrKill
// then calls the free function with the context's platform.
ProgramSteps::ProgramSteps()
    : update_game([](Context& context) { hn::cli::update_game(context); }),
      update_mod([](Context& context) { hn::cli::update_mod(context); }),
      createWineStarter(hn::cli::createWineStarter),
      createProtonStarter(hn::cli::createProtonStarter),
      detectAccount([](Context& context) { return get_current_steam_user(context); }) {
}

int runProgram(const ProgramEnvironment& environment) {
    // An interrupt ends the tool at once, without a message; only the temporaries it is in
    // the middle of making go with it (core/StopSignals).
    std::signal(SIGINT, SIG_DFL);
    // Gives the log its error stream at warning level until the arguments are parsed; runActions
    // calls create() again with the verbosity asked for.
    Logger::root().create(0, environment.err);

    const Dir dir = Dir::compute(environment.env, environment.scriptdir);
    const File file = File::compute(dir, environment.env, environment.build.d3dcompiler_47_md5,
                                    environment.build.ipcbridge_md5);
    const URL url = URL::fromHosts(environment.build.hosts);
    const NetSettings net{environment.build.extraCaFile};
    Args args;
    try {
        const AppId appid = AppId::load(file.proton_json, file.steamruntime_json);
        const ArgParser parser = create_arg_parser(appid);
        applyDefaults(args, appid, file);
        try {
            if (!parser.parse(environment.arguments, args)) {
                std::fputs(parser.help().c_str(), environment.out);
                return 0;
            }
        } catch (const UsageError& error) {
            // Handled in an inner try so that a wrong command line shows the usage text and ends
            // with status 2, apart from the status 1 of the outer handlers.
            std::fputs(parser.usage().c_str(), environment.err);
            std::fprintf(environment.err, "haulnet-cli: error: %s\n", error.what());
            return 2;
        }
        // Answered before runActions, so asking for the version reads no configuration and opens
        // no log file.
        if (args.version) {
            std::fprintf(environment.out, "%s\n", get_version_string(dir).c_str());
            return 0;
        }
        Context context{args, appid, dir, file, url, net, environment.env, environment.isLinux};
        return runActions(context, environment);
    } catch (const FatalError& error) {
        std::fprintf(environment.err, "%s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        // A fault of ours must still end as a reported failure, not as an abort.
        std::fprintf(environment.err, "Unexpected error: %s\n", error.what());
        return 1;
    }
}

} // namespace hn::cli
