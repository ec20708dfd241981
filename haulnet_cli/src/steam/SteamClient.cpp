/*
 * Finds out whether Steam runs, starts it when needed, and works out from its files where it lives
 * and who its current user is. There are two paths throughout: with Proton the native client is
 * meant, without it Windows Steam inside a Wine prefix. wait_for_steam ties the first half
 * together: it checks the process, notes the login files' times, starts Steam and lets
 * wait_for_loginvdf_update poll until one of those files changes, which stands for a finished
 * login. get_steam_library_dirs and get_current_steam_user only read files and pass over an
 * unreadable one.
 */
#include "steam/SteamClient.h"

#include "core/FatalError.h"
#include "core/Format.h"
#include "core/SmallFile.h"
#include "log/Logger.h"
#include "steam/KeyValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hn::cli {

namespace {

namespace fs = std::filesystem;

// The account database comes first because LOGNAME and USER can be unset or changed by the caller;
// a user found in neither is given by number, which pgrep -u accepts as well.
std::string loginName(const Environment& env) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name) {
        return entry->pw_name;
    }
    for (const char* name : {"LOGNAME", "USER"}) {
        if (const auto found = env.find(name); found != env.end()) {
            return found->second;
        }
    }
    return std::to_string(::getuid());
}

// pgrep exits with 0 when a process of this user matches; -x asks for the exact name, so
// steamwebhelper alone does not count. Where pgrep cannot be started, Steam is taken as not
// running.
bool nativeSteamRuns(const Environment& env) {
    try {
        return runProcess({{"pgrep", "-u", loginName(env), "-x", "steam"},
                           env,
                           ChildOutput::discard,
                           ChildErrors::inherit})
                   .status == 0;
    } catch (const ProcessStartError&) {
        return false;
    }
}

// Runs the prefix's process list at most twice and looks for a name ending in "steam.exe",
// whatever its case. Unlike nativeSteamRuns it does not fall back to false: without a list it
// throws. A debugger that cannot be started fails on the spot; only a non-zero status is tried
// again.
bool windowsSteamRuns(const std::vector<std::string>& wine, const Environment& env) {
    Environment debuggerEnv = env;
    // Without a display driver the debugger opens no window.
    debuggerEnv["WINEDLLOVERRIDES"] = "winex11.drv=";
    if (const auto prefix = debuggerEnv.find("WINEPREFIX"); prefix != debuggerEnv.end()) {
        std::error_code ignored;
        fs::create_directories(prefix->second, ignored);
    }
    std::vector<std::string> command = wine;
    command.insert(command.end(), {"winedbg", "--command", "info process"});
    const auto listProcesses = [&] {
        try {
            return runProcess({command, debuggerEnv, ChildOutput::pipe, ChildErrors::discard});
        } catch (const ProcessStartError& error) {
            throw FatalError(std::string("Failed to get Wine process list: ") + error.what());
        }
    };
    ProcessResult result = listProcesses();
    // A Wine program that starts in the instant the prefix's Wine server ends (its last program,
    // such as our reg on a cold start, has just ended) can be dropped by that server unanswered:
    // it exits at once with status 1 ("wine client error:0: recvmsg: Connection reset by peer").
    // The next start finds a server that either still runs or has made way for a new one.
    if (result.status != 0) {
        result = listProcesses();
    }
    if (result.status != 0) {
        throw FatalError("Failed to get Wine process list: " + result.output);
    }
    const auto names = windowsProcessNames(result.output);
    return std::any_of(names.begin(), names.end(), [](std::string name) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return name.ends_with("steam.exe");
    });
}

void printCountdown(int seconds) {
    const char* unit = seconds == 1 ? "second" : "seconds";
    std::fputs(format("\rWaiting %d %s for steam to start up. ", seconds, unit).c_str(), stdout);
    std::fflush(stdout);
}

// The countdown ends without a newline and each print starts over it with \r. Seventy spaces cover
// its text, 42 characters for two-digit seconds, and the newline puts later output on a row of its
// own.
void blankCountdown() {
    std::fputs(("\r" + std::string(70, ' ') + "\n").c_str(), stdout);
    std::fflush(stdout);
}

Process startSteam(bool use_proton, const Context& ctx, const std::vector<std::string>& wine,
                   const Environment& env) {
    std::vector<std::string> command = {"nohup"};
    if (use_proton) {
        command.push_back("steam");
    } else {
        command.insert(command.end(), wine.begin(), wine.end());
        command.push_back((fs::path(ctx.args.wine_steam_dir.value_or("")) / "steam.exe").string());
        command.push_back("-no-cef-sandbox");
    }
    try {
        // Steam outlives the tool, so nothing may tie it to us: its output goes nowhere.
        return Process::start({command, env, ChildOutput::discard, ChildErrors::discard});
    } catch (const ProcessStartError& error) {
        throw FatalError(std::string("Failed to start Steam: ") + error.what());
    }
}

} // namespace

// A process line ends in its name between single quotes, so the name is cut out from the back:
// 00000038 1 'explorer.exe' loses its last quote, and what follows the remaining one is
// explorer.exe. Lines with no other quote, such as the column titles, add nothing.
std::vector<std::string> windowsProcessNames(const std::string& processList) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < processList.size()) {
        const std::size_t end = processList.find('\n', start);
        std::string line = processList.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? processList.size() : end + 1;
        // Wine under a terminal ends its lines with "\r\n"; the quote is the last real one.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        line.pop_back();
        const std::size_t quote = line.rfind('\'');
        if (quote != std::string::npos) {
            names.push_back(line.substr(quote + 1));
        }
    }
    return names;
}

bool check_steam_process(bool use_proton, const std::vector<std::string>& wine,
                         const Environment& env) {
    return use_proton ? nativeSteamRuns(env) : windowsSteamRuns(wine, env);
}

// Gives one time per file, in the same order, so callers can match the two lists by index.
// Nanoseconds are folded in as a fraction: 1000 s and 500000000 ns give 1000.5, which lets two
// writes within one second be told apart.
std::vector<double> get_mtime(const std::vector<std::string>& files) {
    std::vector<double> times;
    times.reserve(files.size());
    for (const auto& file : files) {
        struct stat info {};
        times.push_back(::stat(file.c_str(), &info) == 0
                            ? static_cast<double>(info.st_mtim.tv_sec) +
                                  static_cast<double>(info.st_mtim.tv_nsec) / 1e9
                            : 0.0);
    }
    return times;
}

// Takes off two path parts: /home/u/Steam/config/loginusers.vdf gives /home/u/Steam. Only the text
// is worked on; the disk is not asked.
std::string steamdirOfLoginFile(const std::string& loginFile) {
    return fs::path(loginFile).parent_path().parent_path().string();
}

std::optional<std::string> find_most_recent_steamdir(const std::vector<std::string>& login_files) {
    if (login_files.empty()) {
        return std::nullopt;
    }
    const auto times = get_mtime(login_files);
    // max_element gives the first of equal times, so the earlier file in the list wins a tie. A
    // largest time of 0 means that no file could be examined.
    const auto newest = std::max_element(times.begin(), times.end());
    if (*newest == 0.0) {
        std::string message = "Could not find steam installation in one of these directories:";
        for (const auto& file : login_files) {
            message += "\n" + file;
        }
        logWarning(message);
        return std::nullopt;
    }
    return steamdirOfLoginFile(login_files[static_cast<std::size_t>(newest - times.begin())]);
}

std::optional<std::string> wait_for_loginvdf_update(const Context& ctx, bool use_proton,
                                                    const std::vector<std::string>& login_files,
                                                    const std::vector<double>& times,
                                                    const Sleeper& sleep, int timeout) {
    // One round per second: with a timeout of 3 it prints 3, 2, 1 and looks at the files after
    // each sleep. A timeout of 0 goes straight to the fallback.
    for (int remaining = timeout; remaining > 0;) {
        printCountdown(remaining);
        sleep(std::chrono::seconds(1));
        --remaining;
        const auto now = get_mtime(login_files);
        for (std::size_t i = 0; i < login_files.size() && i < times.size(); ++i) {
            // A file that was missing has 0 in times, so its first appearance counts as newer as
            // well.
            if (now[i] > times[i]) {
                blankCountdown();
                logDebug("Steam should now be up and running and the user logged in.");
                return steamdirOfLoginFile(login_files[i]);
            }
        }
    }
    blankCountdown();
    logDebug("Steam should be up now.");
    if (!use_proton) {
        return std::nullopt;
    }
    if (ctx.args.native_steam_dir == "auto") {
        return (fs::path(ctx.dir.XDG_DATA_HOME) / "Steam").string();
    }
    return ctx.args.native_steam_dir;
}

std::vector<std::string> native_login_files(const Context& ctx) {
    if (ctx.args.native_steam_dir != "auto") {
        return {(fs::path(ctx.args.native_steam_dir) / File::loginvdf_inner).string()};
    }
    return ctx.file.loginusers_paths;
}

std::optional<std::string> wait_for_steam(const Context& ctx, bool use_proton,
                                          const std::vector<std::string>& login_files,
                                          const std::vector<std::string>& wine,
                                          const Environment& env, const Sleeper& sleep) {
    if (!check_steam_process(use_proton, wine, env)) {
        // The times must be read before the start; read after it, a login file written quickly
        // would already be in them and the wait would miss that change.
        const auto times = get_mtime(login_files);
        logInfo("Starting Steam...");
        Process steam = startSteam(use_proton, ctx, wine, env);
        // Started just as the debugger, the prefix's last program, has ended, Wine can be
        // dropped by the prefix's ending server, as the debugger itself can (windowsSteamRuns):
        // it fails at once and Steam never comes. Such a start is made once more. The native
        // client of the Proton path is no Wine program.
        bool mayStartAgain = !use_proton;
        // Passed on as the sleeper, so the watch runs after every one-second sleep of
        // wait_for_loginvdf_update without that function knowing of the process. running() comes
        // first so that wait() is asked only about an ended process; an exit with 0 is no failure
        // and starts nothing again. Clearing mayStartAgain before the start keeps it to one retry.
        const Sleeper sleepAndWatch = [&](std::chrono::milliseconds duration) {
            sleep(duration);
            if (mayStartAgain && !steam.running() && steam.wait() != 0) {
                mayStartAgain = false;
                steam = startSteam(use_proton, ctx, wine, env);
            }
        };
        return wait_for_loginvdf_update(ctx, use_proton, login_files, times, sleepAndWatch);
    }
    logDebug("Steam is running");
    if (!use_proton) {
        return std::nullopt;
    }
    if (ctx.args.native_steam_dir == "auto") {
        return find_most_recent_steamdir(login_files);
    }
    return ctx.args.native_steam_dir;
}

// Without Proton the Wine folder is the answer; with it come Flatpak, then a folder named in the
// settings, and only for "auto" the login files' times. Flatpak wins even when native_steam_dir is
// set.
std::optional<std::string> get_steamdir(const Context& ctx) {
    if (!ctx.args.proton) {
        return ctx.args.wine_steam_dir;
    }
    if (ctx.args.flatpak_steam.value_or(false)) {
        return ctx.dir.flatpak_steamdir;
    }
    if (ctx.args.native_steam_dir != "auto") {
        return ctx.args.native_steam_dir;
    }
    return find_most_recent_steamdir(ctx.file.loginusers_paths);
}

namespace {

// Steam's library list names each library and the games in it: some hundred kilobytes for a
// large collection. Anything far beyond that is not one.
constexpr std::size_t maxLibraryFileBytes = 16u << 20;

// The library list of the current layout, or the legacy one when the current cannot be read;
// nothing when neither can, or the one read is too large to be one.
std::optional<std::string> libraryFile(const std::string& steam_folder) {
    std::string text;
    try {
        text = readSmallFile((fs::path(steam_folder) / File::steamlibvdf_inner).string(),
                             maxLibraryFileBytes);
    } catch (const std::system_error&) {
        try {
            text = readSmallFile((fs::path(steam_folder) / File::steamlibvdf_inner_legacy).string(),
                                 maxLibraryFileBytes);
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    }
    if (text.size() > maxLibraryFileBytes) {
        return std::nullopt;
    }
    return text;
}

} // namespace

// Goes through the list line by line instead of parsing it, and picks lines of exactly four
// quotes, that is one key and one value. "path" "/mnt/games" splits at its quotes into a blank,
// path, a blank and /mnt/games, so the key is piece 1 and the value piece 3. steam_folder comes
// first even when no list can be read.
std::vector<std::string> get_steam_library_dirs(const std::string& steam_folder) {
    std::vector<std::string> folders = {steam_folder};
    const auto text = libraryFile(steam_folder);
    if (!text) {
        return folders;
    }
    std::istringstream file(*text);
    for (std::string line; std::getline(file, line);) {
        if (std::count(line.begin(), line.end(), '"') != 4) {
            continue;
        }
        std::vector<std::string> pieces;
        std::size_t start = 0;
        for (std::size_t quote; (quote = line.find('"', start)) != std::string::npos;) {
            pieces.push_back(line.substr(start, quote - start));
            start = quote + 1;
        }
        const std::string& key = pieces[1];
        const std::string& value = pieces[3];
        // The legacy layout numbers its libraries, "1" "/mnt/games", while the current one names
        // them with "path". App entries such as "440" "1234" have numbers as keys too; the slash
        // asked of the value keeps them out.
        const bool numbered = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        if ((key == "path" || numbered) && value.find('/') != std::string::npos) {
            folders.push_back(value);
        }
    }
    return folders;
}

namespace {

// Steam's login file lists a handful of users; anything larger is not one.
constexpr std::size_t maxLoginFileBytes = 1u << 20;

std::optional<std::string> rememberedUser(const std::string& loginFile) {
    std::string text;
    try {
        text = readSmallFile(loginFile, maxLoginFileBytes);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (text.size() > maxLoginFileBytes) {
        return std::nullopt;
    }
    const auto document = KeyValues::parse(text);
    const KeyValues* users = document ? document->child("users") : nullptr;
    if (users == nullptr || users->block() == nullptr) {
        return std::nullopt;
    }
    const auto is = [](const KeyValues& user, const char* key) {
        const KeyValues* value = user.child(key);
        return value != nullptr && value->text() != nullptr && *value->text() == "1";
    };
    // The first user in file order who is both remembered and most recent wins. Both spellings of
    // the key are asked for because child compares keys exactly.
    for (const auto& [id, user] : *users->block()) {
        const KeyValues* name = user.child("AccountName");
        if (is(user, "RememberPassword") && (is(user, "MostRecent") || is(user, "mostrecent")) &&
            name != nullptr && name->text() != nullptr) {
            return *name->text();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> get_current_steam_user(const Context& ctx) {
    std::vector<std::string> files;
    if (!ctx.args.proton) {
        files.push_back(
            (fs::path(ctx.args.wine_steam_dir.value_or("")) / File::loginvdf_inner).string());
    }
    files.insert(files.end(), ctx.file.loginusers_paths.begin(), ctx.file.loginusers_paths.end());
    // The first file with a match decides, however old it is; modification times play no part
    // here.
    for (const auto& file : files) {
        if (auto user = rememberedUser(file)) {
            return user;
        }
    }
    return std::nullopt;
}

} // namespace hn::cli
