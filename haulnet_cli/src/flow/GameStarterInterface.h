#pragma once

#include <string>

namespace hn::cli {

// A game starter: Wine's or Proton's. The program flow creates one and calls these.
class GameStarterInterface {
public:
    virtual ~GameStarterInterface() = default;
    // Stops every process of the prefix.
    virtual void kill_active_procs() = 0;
    // Starts the game and returns when it has ended.
    virtual void run() = 0;
    // "Wine" or "Proton".
    virtual std::string runner_name() const = 0;
};

} // namespace hn::cli
