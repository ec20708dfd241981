/*
 * Settles the command-line arguments in place and throws FatalError where they contradict each
 * other or lack something. The action and game words become flags first, because check_args_errors
 * decides by them whether game files or an account are needed. check_args_errors_early chooses
 * between Proton and Wine, and check_args_errors derives prefix and Steam folders from that
 * choice, so it has to run later.
 */
#include "args/ArgChecks.h"

#include "args/WholeNumber.h"
#include "core/FatalError.h"
#include "core/Format.h"
#include "core/JoinPath.h"
#include "log/Logger.h"

#include <cctype>
#include <filesystem>
#include <vector>

namespace hn::cli {
namespace {

struct ActionFlags {
    const char* name;
    bool start, update, downgrade, kill;
};

// Each row with downgrade also sets update, so the account check, which looks only at update,
// covers downgrades too.
constexpr ActionFlags actionTable[] = {
    {"start", true, false, false, false},    {"update", false, true, false, false},
    {"downgrade", false, true, true, false}, {"updateandstart", true, true, false, false},
    {"ustart", true, true, false, false},    {"downgradeandstart", true, true, true, false},
    {"dstart", true, true, true, false},     {"kill", false, false, false, true},
};

struct GameFlags {
    const char* name;
    bool ets2, ats, singleplayer;
};

constexpr GameFlags gameTable[] = {
    {"zelvor", true, false, false},
    {"ets2", true, false, true},
    {"dravik", false, true, false},
    {"ats", false, true, true},
};

bool isWholeNumber(const std::string& text) {
    // Python's int() accepts blanks around the digits and a sign; a number too large for
    // 64 bits is still a number here, as only its digits matter.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return false;
    }
    const auto last = text.find_last_not_of(" \t");
    std::size_t i = first;
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    // Nothing follows the sign: for "+", i is 1 and last is 0.
    if (i > last) {
        return false;
    }
    for (; i <= last; ++i) {
        // The cast matters because isdigit is undefined for a negative char, which a byte beyond
        // ASCII can be.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        // For the last part end is npos, and the huge length is cut to the rest of the text. Empty
        // parts are kept: "x" split at 'x' gives two.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

bool isFile(const std::string& path) {
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void checkProtonAppid(Context& context) {
    std::string& id = context.args.proton_appid;
    if (isWholeNumber(id)) {
        return;
    }
    // Text without a dot is refused before any lookup; with one, it is looked up and replaced by
    // the number found.
    if (id.find('.') == std::string::npos) {
        throw FatalError("Invalid AppId \"" + id + "\"");
    }
    const auto known = context.appid.proton_appid(id);
    if (!known) {
        throw FatalError("The AppId of Proton \"" + id + "\" is unknown.");
    }
    id = std::to_string(*known);
}

void checkDesktopSize(Args& args) {
    if (!args.wine_desktop) {
        return;
    }
    const std::string& size = *args.wine_desktop;
    const auto parts = splitAt(size, 'x');
    // "1024" gives one part and "1024x768x32" three, so both are refused.
    if (parts.size() != 2) {
        throw FatalError("Desktop size (" + size + ") must be \"WIDTHxHEIGHT\" format");
    }
    const auto width = parseWholeNumber(parts[0]);
    const auto height = parseWholeNumber(parts[1]);
    if (!width || !height) {
        throw FatalError("Invalid desktop width or height (" + size + ")");
    }
    // 720 high lets the 16:9 sizes the launcher offers (1280x720 first) through as chosen.
    if (*width < 1024 || *height < 720) {
        // One short side replaces both: 1920x600 becomes 1024x768. size refers to the string
        // inside args, so it is logged before that string is overwritten.
        logInfo(format("Desktop size (%s) is too small, setting size to 1024x768.", size.c_str()));
        args.wine_desktop = "1024x768";
    }
}

} // namespace

void process_actions_gamenames(Args& args) {
    // Cleared first, so a name missing from the table leaves all flags false rather than keeping
    // earlier values.
    args.start = args.update = args.downgrade = args.kill_procs = false;
    for (const auto& action : actionTable) {
        if (args.action == action.name) {
            args.start = action.start;
            args.update = action.update;
            args.downgrade = action.downgrade;
            args.kill_procs = action.kill;
        }
    }
    args.ets2 = args.ats = args.singleplayer = false;
    for (const auto& game : gameTable) {
        if (args.game == game.name) {
            args.ets2 = game.ets2;
            args.ats = game.ats;
            args.singleplayer = game.singleplayer;
        }
    }
}

void check_args_errors_early(Context& context) {
    Args& args = context.args;
    if (args.proton && args.wine) {
        throw FatalError("Start/update with Proton (-p) or Wine (-w)?");
    }
    if (!args.proton && !args.wine) {
        if (context.isLinux) {
            args.proton = true;
            logInfo("Platform is Linux, using Proton");
        } else {
            args.wine = true;
            logInfo("Platform is not Linux, using Wine");
        }
    }
    // Runs after either choice, so a bad AppId stops a Wine run as well.
    checkProtonAppid(context);
}

void check_args_errors(Context& context, const AccountDetector& detectAccount) {
    Args& args = context.args;
    const std::string dataKey(args.gameDataKey());
    args.steamid = std::to_string(AppId::game(dataKey));

    if (args.wine) {
        if (args.prefixdir && (*args.prefixdir == context.dir.default_prefixdir("ets2") ||
                               *args.prefixdir == context.dir.default_prefixdir("ats"))) {
            logDebug("Prefix directory is the default while using Wine,\n"
                     "making sure it's the same directory as Proton");
            // The Steam folder below gets "pfx" added only for Proton, so under Wine it has to be
            // part of prefixdir already.
            args.prefixdir = joinPath(*args.prefixdir, "pfx");
        }
        args.check_windows_steam = true;
    }

    if (!args.wine_steam_dir) {
        std::string folder = args.prefixdir.value_or(context.dir.default_prefixdir(dataKey));
        if (args.proton) {
            folder = joinPath(folder, "pfx");
        }
        args.wine_steam_dir = joinPath(folder, "dosdevices/c:/Program Files (x86)/Steam");
    }

    // With update also set the files may still be missing, so only a plain start requires one of
    // the two executables.
    if (args.start && !args.update) {
        const std::string gamedir = args.gamedir.value_or(context.dir.default_gamedir(dataKey));
        if (!isFile(joinPath(gamedir, "bin/win_x64/eurotrucks2.exe")) &&
            !isFile(joinPath(gamedir, "bin/win_x64/amtrucks.exe"))) {
            throw FatalError("Game not found in " + gamedir);
        }
    }

    if (args.update && !args.account) {
        if (detectAccount) {
            args.account = detectAccount();
        }
        // Reached with no account both when there is no detector to call and when it found
        // nothing.
        if (!args.account) {
            logInfo("Unable to find logged in steam user automatically.");
            throw FatalError("Need the steam account name (-n name) to update.");
        }
    }

    checkDesktopSize(args);
    logInfo(format("AppID/GameID: %s (%s)", args.steamid.c_str(), dataKey.c_str()));
}

bool is_dos_style_abspath(std::string_view path) {
    // Three characters are read below, so shorter text such as "C:" is turned away first.
    // "C:\games" passes, while "C:/games" does not.
    if (path.size() < 3) {
        return false;
    }
    const char drive = path[0];
    const bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    return letter && path[1] == ':' && path[2] == '\\';
}

} // namespace hn::cli
