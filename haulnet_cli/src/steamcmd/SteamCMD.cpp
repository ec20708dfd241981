/*
 * Runs SteamCMD in the user's terminal while guarding one Steam file against the login. run()
 * builds the command, takes the backup, then starts the session, whose output comes back piece by
 * piece through a callback. watchOutput() collects those pieces in searched_ and restores the file
 * on seeing the login marker; otherwise run() restores it after the session. The backup, decoder
 * and search text belong to a single run and are reset before each start.
 */
#include "steamcmd/SteamCMD.h"

#include "core/FatalError.h"
#include "core/Format.h"
#include "log/Logger.h"
#include "steam/SteamClient.h"

#include <filesystem>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* wineVariables[] = {"WINEDEBUG", "WINEARCH", "WINEPREFIX",
                                         "WINEDLLOVERRIDES"};

} // namespace

// Context is held by reference and must outlive this object; path, Wine command and environment
// are owned.
SteamCMD::SteamCMD(const Context& ctx, std::string path, std::optional<std::string> wine,
                   Environment env, UserTerminal terminal)
    : ctx_(ctx), path_(std::move(path)), wine_(std::move(wine)), env_(std::move(env)),
      terminal_(terminal) {}

std::vector<std::string> SteamCMD::commandLine(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command;
    if (wine_) {
        command.push_back(*wine_);
    }
    command.push_back(path_);
    // Zero or a negative value leaves the throttle out. It goes ahead of the caller's arguments.
    if (ctx_.args.download_throttle > 0) {
        command.push_back("+set_download_throttle");
        command.push_back(std::to_string(ctx_.args.download_throttle));
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

std::string SteamCMD::runLogText(const std::vector<std::string>& command) const {
    std::string text;
    if (wine_) {
        // A variable absent from env_ is still logged, with nothing after the "=".
        for (const char* name : wineVariables) {
            const auto found = env_.find(name);
            text += std::string(name) + "=" + (found == env_.end() ? "" : found->second) + "\n  ";
        }
    }
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (i > 0) {
            // For example steamcmd.sh, +login, anonymous, +quit gives three lines: the program,
            // "+login anonymous" and "+quit", the last two indented by four blanks.
            text += command[i].starts_with('+') ? "\n    " : " ";
        }
        text += command[i];
    }
    return text;
}

// An option that was not given counts as false, so backups are on by default without Wine.
bool SteamCMD::backupsOn() const {
    return !wine_ && !ctx_.args.do_not_backup_libraryfolders_vdf.value_or(false);
}

void SteamCMD::watchOutput(std::string_view piece) {
    // The decoder is kept between calls, as a piece may end in the middle of a multi-byte
    // character.
    searched_ += decoder_.decode(piece);
    if (!backup_.restored() && searched_.find(loginMarker) != std::u32string::npos) {
        logDebug("Found login pattern, restoring steamlibvdf");
        backup_.restore();
    }
    // Enough of the end is kept that a marker split between pieces is still found.
    if (searched_.size() > 4 * loginMarker.size()) {
        // The marker has 25 characters, so text beyond 100 is cut to its last 50. A split marker
        // has at most 24 characters at the end, which the cut keeps.
        searched_.erase(0, searched_.size() - 2 * loginMarker.size());
    }
}

void SteamCMD::run(const std::vector<std::string>& arguments) {
    const auto command = commandLine(arguments);
    const std::string logText = runLogText(command);
    // Checked before the backup, so a run that cannot happen leaves nothing behind.
    if (!terminal_.isTerminal()) {
        throw FatalError("SteamCMD requires an interactive terminal.");
    }
    // With backups off this empty object stays in place, and the restore() calls below have
    // nothing to copy.
    backup_ = LibraryFoldersBackup{};
    if (backupsOn()) {
        const auto steamdir = get_steamdir(ctx_);
        // Without a Steam folder make() gets no path and returns an empty backup; the run still
        // goes ahead.
        backup_ = LibraryFoldersBackup::make(
            steamdir ? std::optional<std::string>((fs::path(*steamdir) / File::steamlibvdf_inner).string())
                     : std::nullopt);
    }
    logInfo("Running SteamCMD:\n  " + logText);
    searched_.clear();
    decoder_ = Utf8Decoder{};
    const bool watch = backupsOn();
    int status = 0;
    try {
        status = runInTerminal({command, env_}, terminal_, [&](std::string_view piece) {
            if (watch) {
                watchOutput(piece);
            }
        });
    } catch (const ProcessStartError& error) {
        backup_.restore();
        throw FatalError(std::string("Failed to start SteamCMD: ") + error.what());
    } catch (const SessionInterrupted& interrupted) {
        backup_.restore();
        interrupted.raiseAgain();
    }
    // Does nothing if the marker already triggered the restore. It comes before the status check
    // so that a failing exit code also gets the file back.
    backup_.restore();
    if (status != 0) {
        throw FatalError("SteamCMD exited abnormally");
    }
}

} // namespace hn::cli
