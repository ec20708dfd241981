#pragma once

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>

namespace hn::cli::test {

// The step's outcome once it has finished; nothing when it was still waiting after a bound far
// beyond any read of a small file. A step that waits on the FIFO is then let go (a writer that
// opens and closes it ends the wait with an empty read), so a failing test reports instead of
// hanging.
inline std::optional<std::string> finishedWithoutWaiting(const std::filesystem::path& fifo,
                                                         const std::function<std::string()>& step) {
    auto outcome = std::async(std::launch::async, step);
    if (outcome.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        return outcome.get();
    }
    while (outcome.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    outcome.get();
    return std::nullopt;
}

} // namespace hn::cli::test
