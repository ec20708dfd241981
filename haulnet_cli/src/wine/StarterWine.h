#pragma once

#include "core/Context.h"
#include "flow/GameStarterInterface.h"
#include "process/Process.h"
#include "process/Sleeper.h"

#include <memory>
#include <string>
#include <vector>

namespace hn::cli {

class ConfigFile;

// The configured programs that run beside the game, and how long the game waits for them.
struct ExtraPrograms {
    std::vector<std::string> executables;
    long long waitSeconds = 0;
};

// Starts the game inside a Wine prefix (the launcher's CrossOver bottle): a multiplayer game
// through the injector, a singleplayer one directly, with Steam, the Discord bridge and the
// extra programs started first.
class StarterWine : public GameStarterInterface {
public:
    // `base` is the tool's environment and `sleep` how it waits; tests hand in their own.
    StarterWine(Context& ctx, ExtraPrograms extras, Environment base = currentEnvironment(),
                Sleeper sleep = realSleeper());
    ~StarterWine() override;

    void kill_active_procs() override;
    void run() override;
    std::string runner_name() const override { return "Wine"; }

    // The environment Wine runs in: the tool's with WINEDEBUG, WINEARCH and WINEPREFIX set.
    const Environment& environment() const { return env_; }

    // Appends the program part of the Wine command line (virtual desktop, then the injector
    // with the game and mod folders, or the game's executable) to `args`.
    void setup_wine_args(std::vector<std::string>& args) const;

private:
    bool needsNativeD3dCompiler() const;
    void startBeside(const std::vector<std::string>& wine, const std::string& program,
                     const std::string& what);
    void runGame(const std::vector<std::string>& command);
    void stopExtraProcesses();

    Context& ctx_;
    ExtraPrograms extras_;
    Environment base_;
    Environment env_;
    Sleeper sleep_;
    std::string wineCommand_;
    std::string wineserverCommand_;
    std::vector<Process> running_;
};

// The factory the program flow uses.
std::unique_ptr<GameStarterInterface> createWineStarter(Context& ctx, ConfigFile& cfg);

} // namespace hn::cli
