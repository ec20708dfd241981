#pragma once

#include "core/Context.h"
#include "flow/GameStarterInterface.h"
#include "process/Process.h"
#include "process/Sleeper.h"
#include "proton/ProtonVersion.h"
#include "wine/StarterWine.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hn::cli {

class ConfigFile;

// What the Proton starter takes from outside; tests hand in their own.
struct ProtonSetup {
    Environment base = currentEnvironment();
    Sleeper sleep = realSleeper();
    // The helpers and the injector of a system-wide installation (modules below this folder)
    // are copied to a temporary folder the container can be given.
    std::string systemFolder = "/usr/";
    // The interpreter of the helper scripts and of Proton's own script, outside the container
    // as inside it.
    std::string interpreter = "python3";
};

// Starts the game under Proton against the native Linux Steam (or through Flatpak Steam):
// from Proton 5.13 on inside the Steam Linux Runtime container unless that is switched off.
// The Steam Runtime helper script starts the Discord bridge and the extra programs, then
// Proton with the game or, for a multiplayer game, the injector.
class StarterProton : public GameStarterInterface {
public:
    // Reads the Proton version (a FatalError when it cannot); does not start Steam.
    StarterProton(Context& ctx, ExtraPrograms extras, ProtonSetup setup = {});
    ~StarterProton() override;
    StarterProton(const StarterProton&) = delete;
    StarterProton& operator=(const StarterProton&) = delete;

    void kill_active_procs() override;
    void run() override;
    std::string runner_name() const override { return "Proton"; }

    ProtonVersion version() const { return version_; }
    bool usesContainer() const { return container_; }
    const std::vector<std::string>& sockets() const { return sockets_; }

    // The distribution folder: "files" when "files/bin/wine" can be run, else "dist".
    std::string get_proton_dist_dir() const;

    // The environment variables of the game's run log, in order; LD_PRELOAD only when set.
    static std::vector<std::string> determine_env_print(const Environment& env);

private:
    struct Prefixes;

    void prepare(const std::optional<std::string>& steamdir, bool starting);
    std::vector<std::string> sharedPaths(const std::optional<std::string>& steamdir, bool starting);
    void copyHelpersForContainer();
    void setup_game_env(Environment& env, const std::optional<std::string>& steamdir) const;
    void prepareDistribution();
    void shutdown_flatpak_steam() const;
    std::vector<std::string> gameArguments() const;
    std::vector<std::string> helperOptions() const;
    bool needsNativeD3dCompiler() const;
    bool distributionWineRuns() const;
    std::string helperPath(const std::string& installed) const;
    void removeTemporaryFolder();

    Context& ctx_;
    ExtraPrograms extras_;
    ProtonSetup setup_;
    ProtonVersion version_;
    bool container_ = false;
    bool flatpak_ = false;
    std::vector<std::string> sockets_;
    std::optional<std::filesystem::path> temporary_;
    std::string protondir_;
    std::string prefixdir_;
    std::string pfx_;
    Environment env_;
    std::vector<std::string> steamrt_;
    std::vector<std::string> flatpakWords_;
    std::vector<std::string> wine_;
    std::vector<std::string> wineserver_;
    std::vector<std::string> proton_;
};

// The Discord sockets ("discord-ipc-*") of the runtime folder (XDG_RUNTIME_DIR, else "/tmp"),
// its "app/com.discordapp.Discord" and its "snap.discord", in that order.
std::vector<std::string> find_discord_ipc_sockets(const Environment& env);

// The factory the program flow uses.
std::unique_ptr<GameStarterInterface> createProtonStarter(Context& ctx, ConfigFile& cfg);

} // namespace hn::cli
