#pragma once

#include "core/Context.h"
#include "core/Utf8Decoder.h"
#include "process/Process.h"
#include "process/TerminalSession.h"
#include "steamcmd/LibraryFoldersBackup.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hn::cli {

// One SteamCMD program and its runs: the Linux "steamcmd.sh" on the Proton path, the Windows
// "steamcmd.exe" through Wine on the Wine path. Each run happens in a pseudo-terminal, so the
// user can type the Steam password and guard code; nothing typed is logged or shown by us.
//
// On the Proton path each run first backs up Steam's libraryfolders.vdf, which a SteamCMD
// login rewrites, and puts it back exactly once: when the login marker appears in SteamCMD's
// output (while SteamCMD still runs), or else when SteamCMD ends, however it ends.
class SteamCMD {
public:
    // `wine` is the Wine command on the Wine path, nothing on the Proton path; `env` the
    // environment SteamCMD runs in (always a whole one).
    SteamCMD(const Context& ctx, std::string path, std::optional<std::string> wine,
             Environment env, UserTerminal terminal = {});

    // One run with these arguments; every failure is a FatalError (status 1).
    void run(const std::vector<std::string>& arguments);

    // The whole command line of a run: Wine (Wine path only), SteamCMD, the throttle, the
    // arguments.
    std::vector<std::string> commandLine(const std::vector<std::string>& arguments) const;
    // The text after "Running SteamCMD:\n  ": the Wine variables, then the command with every
    // "+" word on a line of its own.
    std::string runLogText(const std::vector<std::string>& command) const;

    static constexpr std::u32string_view loginMarker = U"Waiting for client config";

private:
    bool backupsOn() const;
    void watchOutput(std::string_view piece);

    const Context& ctx_;
    std::string path_;
    std::optional<std::string> wine_;
    Environment env_;
    UserTerminal terminal_;
    LibraryFoldersBackup backup_;
    Utf8Decoder decoder_;
    std::u32string searched_;
};

} // namespace hn::cli
