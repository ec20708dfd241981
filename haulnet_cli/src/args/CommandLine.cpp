/*
 * Describes the haulnet-cli command line as data: the entries name the flags, the help texts and
 * the functions that write fields of Args, and create_arg_parser hands them to ArgParser.
 * applyDefaults replaces the whole record, so it has to run before the parse, or it wipes what was
 * parsed. The Proton default in the option's help, in the record and in the version list is
 * derived from the AppId argument each time, so the three agree as long as callers pass the same
 * one.
 */
#include "args/CommandLine.h"

#include <cstdio>

namespace hn::cli {
namespace {

using Kind = OptionDef::Kind;

// Makes an option that accepts any text. Callers narrow the returned entry where needed: the
// throttle changes its kind, the rendering backend adds choices.
OptionDef text(std::vector<std::string> flags, std::string metavar, std::string help,
               std::function<void(Args&, const std::string&)> store) {
    OptionDef option;
    option.flags = std::move(flags);
    option.kind = Kind::value;
    option.metavar = std::move(metavar);
    option.help = std::move(help);
    option.store = std::move(store);
    return option;
}

// Leaves store and metavar empty, which is enough because a flag takes no value and the parser
// calls only set.
OptionDef flag(std::vector<std::string> flags, std::string help, std::function<void(Args&)> set) {
    OptionDef option;
    option.flags = std::move(flags);
    option.kind = Kind::flag;
    option.help = std::move(help);
    option.set = std::move(set);
    return option;
}

// Fields that stay "not given" unless set: a text option writes the optional.
auto into(std::optional<std::string> Args::*field) {
    // The lambda keeps a pointer to a member, not to a record, so one table can fill whichever
    // Args is passed to parse. The type of the field picks the overload, so a field can change
    // between plain and optional without a change to its table entry.
    return [field](Args& args, const std::string& value) { args.*field = value; };
}
// For fields that have a default instead of a "not given" state: afterwards a given value equal to
// the default looks the same as none.
auto into(std::string Args::*field) {
    return [field](Args& args, const std::string& value) { args.*field = value; };
}
// Switches made this way can only turn a field on; the command line has no way to set it back to
// false.
auto on(bool Args::*field) {
    return [field](Args& args) { args.*field = true; };
}
auto on(std::optional<bool> Args::*field) {
    return [field](Args& args) { args.*field = true; };
}

// ArgParser::help prints this text unwrapped, so the line breaks in it are the ones shown and the
// lines have to be kept short by hand.
const char* const description =
    "A simple launcher for Haulnet to play ATS or ETS2 in multiplayer.\n"
    "\n"
    "haulnet-cli downloads the Haulnet mod and starts it through Wine with the Windows\n"
    "editions of Euro Truck Simulator 2 and American Truck Simulator. Windows Steam must be\n"
    "able to run in the same Wine prefix. The games can be installed and updated through\n"
    "SteamCMD, which first stops all running Steam processes and needs the Steam password\n"
    "and Steam Guard code once. On Linux, Proton with a native Steam installation can be used\n"
    "instead of Wine.";

// The order here is the order in the usage and help texts. Flags must be unique, since the first
// match wins. A new long option can also make a shortened form ambiguous that worked before:
// "--be" means "--beta" only while no other long option begins with it.
std::vector<OptionDef> optionTable(const AppId& appid) {
    std::vector<OptionDef> options;
    // Needs neither store nor set: the parser stops at this kind before it would call either.
    OptionDef help;
    help.flags = {"-h", "--help"};
    help.kind = Kind::help;
    help.help = "show this help message and exit";
    options.push_back(help);

    options.push_back(text({"-b", "--beta"}, "VERSION",
                           "set game version to VERSION, useful for downgrading "
                           "(e.g. \"temporary_1_35\")",
                           into(&Args::beta)));
    // The default in this help is fixed text, while the real one comes from
    // File::default_configfile through applyDefaults; a change to the path concerns both.
    options.push_back(text({"-c", "--configfile"}, "FILE",
                           "use alternative configuration file "
                           "[Default: $XDG_CONFIG_HOME/haulnet-cli/haulnet-cli.conf]",
                           into(&Args::configfile)));
    // A separate "-1" works as the value because the parser reads negative numbers as values. That
    // holds only while no short option is a digit: options are matched first.
    OptionDef throttle = text(
        {"--download-throttle"}, "SPEED",
        "limit download speed to SPEED KiB/s for mod files, DLLs and "
        "SteamCMD; 0 or below: no limit [Default: -1]",
        [](Args& args, const std::string& value) { args.download_throttle = std::stoll(value); });
    // With this kind, storeValue refuses text that is not a whole number with a UsageError before
    // std::stoll above sees it; as a plain value, "abc" would make std::stoll throw instead.
    throttle.kind = Kind::integer;
    options.push_back(throttle);
    options.push_back(flag({"-f", "--flatpak-steam"},
                           "use Flatpak version of Steam with Proton (disables the Steam Runtime)",
                           on(&Args::flatpak_steam)));
    options.push_back(text({"-g", "--gamedir"}, "DIR",
                           "choose a different directory for the game files",
                           into(&Args::gamedir)));
    // snprintf cuts a text that is too long for the buffer instead of writing past it. The entry
    // gets its own copy as a std::string, so the buffer may end with this function.
    char appidHelp[256];
    const auto defaultVersion = appid.protonDefaultVersion();
    // May be empty when the default version has no AppID. The help then shows 0, while
    // applyDefaults leaves the field as empty text.
    const auto defaultId = appid.proton_appid(defaultVersion);
    std::snprintf(appidHelp, sizeof appidHelp,
                  "choose a different Proton version by Steam AppID or by version name "
                  "in \"X.Y\" form [Default: %lld (Proton %s)]",
                  defaultId.value_or(0), defaultVersion.c_str());
    // Stored as typed, whether an AppID or a version name such as "5.13"; nothing is looked up
    // during the parse.
    options.push_back(
        text({"-i", "--proton-appid"}, "APPID", appidHelp, into(&Args::proton_appid)));
    options.push_back(
        text({"-l", "--logfile"}, "LOG", "write log into LOG as well", into(&Args::logfile)));
    options.push_back(text({"-m", "--moddir"}, "DIR",
                           "choose a different directory for the mod files", into(&Args::moddir)));
    options.push_back(text({"-n", "--account"}, "NAME", "Steam account name to use for SteamCMD",
                           into(&Args::account)));
    options.push_back(text({"-o", "--protondir"}, "DIR",
                           "choose a different Proton directory; an update replaces any version "
                           "in it by the chosen one",
                           into(&Args::protondir)));
    // Works although "--proton-appid" and "--protondir" begin with it, because exact names win;
    // the shorter "--prot" is ambiguous. This switch and "--wine" write separate fields, and the
    // parser accepts both together.
    options.push_back(flag({"-p", "--proton"},
                           "start the game with Proton and update it with "
                           "the Linux SteamCMD",
                           on(&Args::proton)));
    // The empty metavar makes the help show the choices in braces.
    OptionDef backend = text({"-r", "--rendering-backend"}, "",
                             "choose a rendering backend; \"auto\" uses the configuration file, "
                             "else \"gl\" [Default: auto]",
                             into(&Args::rendering_backend));
    // Compared exactly, so "GL" is refused. "auto" has to be listed although it is the default, or
    // it could not be given explicitly.
    backend.choices = {"auto", "dx11", "gl"};
    options.push_back(backend);
    options.push_back(text({"--steamruntimedir"}, "DIR",
                           "choose a different Steam Runtime directory for Proton 5.13 or newer",
                           into(&Args::steamruntimedir)));
    OptionDef verbose;
    verbose.flags = {"-v", "--verbose"};
    verbose.kind = Kind::count;
    verbose.help = "verbose output (none: errors and warnings only, -v: info, -vv: debug)";
    // Called once per occurrence, so "-vv" and "-v -v" both give 2. This is the one option whose
    // repeats add up. Without any "-v" the field stays empty, which differs from 0.
    verbose.set = [](Args& args) { args.verbose = args.verbose.value_or(0) + 1; };
    options.push_back(verbose);
    options.push_back(flag({"-w", "--wine"},
                           "start the game with Wine and update it with the "
                           "Windows SteamCMD",
                           on(&Args::wine)));
    options.push_back(text({"-x", "--prefixdir"}, "DIR", "choose a different Wine prefix directory",
                           into(&Args::prefixdir)));
    options.push_back(flag({"--activate-native-d3dcompiler-47"},
                           "always set up the native 64-bit d3dcompiler_47.dll before starting",
                           on(&Args::activate_native_d3dcompiler_47)));
    options.push_back(flag({"--check-windows-steam"},
                           "on update with Proton, also look for a running Windows Steam "
                           "(always on with Wine)",
                           on(&Args::check_windows_steam)));
    options.push_back(flag({"--disable-proton-overlay"}, "disable the Steam Overlay with Proton",
                           on(&Args::disable_proton_overlay)));
    options.push_back(flag({"--disable-steamruntime"},
                           "do not use the Steam Runtime container, even with Proton 5.13 or newer",
                           on(&Args::disable_steamruntime)));
    // A value with a blank can follow as a separate argument. A single "-nointro" has no blank and
    // reads as "-n" with "ointro" attached, so it must be written "--game-options=-nointro".
    options.push_back(text({"--game-options"}, "OPTIONS",
                           "the game's own options, separated by spaces "
                           "[Default: \"-nointro -64bit\"]",
                           into(&Args::game_options)));
    options.push_back(text({"--native-steam-dir"}, "DIR",
                           "the native Steam installation directory for Proton, when automatic "
                           "detection fails [Default: auto]",
                           into(&Args::native_steam_dir)));
    options.push_back(flag({"--self-update"},
                           "update the files of haulnet-cli to the latest "
                           "release and quit",
                           on(&Args::self_update)));
    options.push_back(flag({"--skip-update-proton"},
                           "on update with Proton, leave the installed Proton and Steam Runtime "
                           "alone",
                           on(&Args::skip_update_proton)));
    options.push_back(flag({"--use-wined3d"},
                           "use the OpenGL-based Direct3D 11 instead of DXVK with Proton",
                           on(&Args::use_wined3d)));
    options.push_back(text({"--wine-desktop"}, "SIZE",
                           "run the game in a Wine virtual desktop of SIZE, \"WIDTHxHEIGHT\"",
                           into(&Args::wine_desktop)));
    options.push_back(text({"--wine-steam-dir"}, "DIR",
                           "the Windows Steam directory inside the Wine prefix "
                           "[Default: <prefix>/dosdevices/c:/Program Files (x86)/Steam]",
                           into(&Args::wine_steam_dir)));
    options.push_back(flag({"--without-wine-discord-ipc-bridge"},
                           "do not run the Discord bridge for Rich Presence",
                           on(&Args::without_wine_discord_ipc_bridge)));
    options.push_back(flag({"--do-not-backup-libraryfolders-vdf"},
                           "do not back up Steam's library folders file before logging in with "
                           "SteamCMD",
                           on(&Args::do_not_backup_libraryfolders_vdf)));
    // Only sets a field: unlike the help, it does not end the parse, so errors in later arguments
    // are still reported. "--ver" is ambiguous with "--verbose"; "--vers" is enough.
    options.push_back(
        flag({"--version"}, "print version information and quit", on(&Args::version)));
    return options;
}

// The order decides the meaning: the first positional is the action and the second the game. "ats"
// alone is therefore refused as an action; "start ats" is needed. Positionals that are left out
// keep the defaults of Args, "updateandstart" and "zelvor".
std::vector<PositionalDef> positionalTable() {
    PositionalDef action;
    action.name = "action";
    action.description = "choose an action";
    // The length of "downgradeandstart", the longest name, so that the colons line up in the help.
    action.nameWidth = 17;
    // The list is both the help and the check of allowed names. Short forms are stored as typed:
    // "ustart" is not turned into "updateandstart" here, so code that reads the action must know
    // both.
    action.choices = {
        {"start", "start game"},
        {"update", "update/install latest game"},
        {"downgrade", "downgrade game (install game from \"temporary_X_Y\" branch)"},
        {"updateandstart", "\"update\" and \"start\""},
        {"ustart", "same as \"updateandstart\" (\"update\" and \"start\")"},
        {"downgradeandstart", "\"downgrade\" and \"start\""},
        {"dstart", "same as \"downgradeandstart\" (\"downgrade\" and \"start\")"},
        {"kill", "kill running processes in the same Wine prefix"},
    };
    action.store = into(&Args::action);

    PositionalDef game;
    game.name = "game";
    game.description = "choose a game";
    // The length of "zelvor" and "dravik".
    game.nameWidth = 6;
    game.choices = {
        {"zelvor", "ETS2 multiplayer"},
        {"ets2", "ETS2 singleplayer"},
        {"dravik", "ATS multiplayer"},
        {"ats", "ATS singleplayer"},
    };
    game.store = into(&Args::game);
    return {action, game};
}

} // namespace

// The entries and the epilog hold finished texts and no reference to appid, so the parser may
// outlive it. The version list becomes the epilog, printed at the end of the help.
ArgParser create_arg_parser(const AppId& appid) {
    return ArgParser("haulnet-cli", description, gen_proton_appid_list(appid), optionTable(appid),
                     positionalTable());
}

void applyDefaults(Args& args, const AppId& appid, const File& file) {
    // Resets every field, so that nothing from an earlier use of the record stays.
    args = Args{};
    args.configfile = file.default_configfile;
    // The field is text because the option also accepts version names, so the number is stored as
    // digits. Without an AppID for the default version it stays empty.
    if (auto id = appid.proton_appid(appid.protonDefaultVersion())) {
        args.proton_appid = std::to_string(*id);
    }
}

// Lists the versions in the order protonVersions gives them, one per line.
std::string gen_proton_appid_list(const AppId& appid) {
    std::string text = "Proton AppID list:\n";
    const std::string defaultVersion = appid.protonDefaultVersion();
    for (const auto& [version, id] : appid.protonVersions()) {
        char line[128];
        // Pads the version to 13 characters and right-aligns the AppID in 10, so "5.13" gets 9
        // blanks before the colon. Within those widths a line has at most 47 characters, line
        // break included, well inside the buffer.
        std::snprintf(line, sizeof line, "    Proton %-13s: %10lld%s\n", version.c_str(), id,
                      version == defaultVersion ? " (Default)" : "");
        text += line;
    }
    // Ends with a line break, which the help needs because it adds none after the epilog.
    return text;
}

} // namespace hn::cli
