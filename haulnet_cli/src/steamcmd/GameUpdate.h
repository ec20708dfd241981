#pragma once

#include "core/Context.h"
#include "process/Process.h"
#include "process/TerminalSession.h"

#include <optional>
#include <string>

namespace hn::cli {

// What an update takes from outside: the tool's environment and the user's terminal. Tests
// hand in their own.
struct UpdateSetup {
    Environment base = currentEnvironment();
    UserTerminal terminal{};
};

// Installs or updates the game through SteamCMD (and on the Proton path Proton and the Steam
// Runtime first), after asking running Steam clients to shut down. Every failure is a
// FatalError (status 1).
void update_game(Context& ctx, const UpdateSetup& setup = {});

// Fetches SteamCMD from `address` and unpacks it into `steamcmddir`, unless `path` is there
// already: the Linux tar.gz, or only "steamcmd.exe" of the Windows zip.
void download_steamcmd(const Context& ctx, const std::string& path, const std::string& address);

// The SteamCMD runs: the Steam Runtime and Proton (Proton path, unless skipped), then the game
// on the branch of determine_game_branch. `wine` is the Wine command on the Wine path.
void install_via_steamcmd(const Context& ctx, const std::string& steamcmd_path,
                          const std::string& game_folder, const std::optional<std::string>& wine,
                          const Environment& env, const UserTerminal& terminal = {});

} // namespace hn::cli
