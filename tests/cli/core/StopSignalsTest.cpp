#include "core/StopSignals.h"

#include "kit/TemporaryDirectory.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// A stop signal that comes while a temporary file is being made (held back until it is
// registered) ends the tool once it is registered, and takes the file with it.
TEST(StopSignals, ASignalHeldBackWhileAFileIsMadeTakesTheFileWithIt) {
    testkit::TemporaryDirectory folder;
    const fs::path file = folder.path() / ".mod.scs.download-Ab12Cd";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::optional<RemovedOnStop> removedOnStop; // lives on, as the writer's does
        {
            const StopHeldBack registering;
            ::raise(SIGTERM); // comes before the file is registered
            if (::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600) < 0)
                ::_exit(3);
            removedOnStop.emplace(file.string());
            // The signal ends the child as the hold ends.
        }
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace hn::cli
