/*
 * Makes file writes fail at a chosen length and notes the modes of the files that got there. The
 * constructor, the signal handler and the destructor share file-level state, since a handler
 * receives nothing but the signal number; `active` keeps a second limit from overwriting it.
 */
#include "kit/FileSizeLimit.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>

namespace hn::testkit {
namespace {

// The handler may use only what is safe in a signal handler: fixed storage, fstat, fcntl.
constexpr int maximumNotes = 64;
constexpr int highestDescriptor = 1024;
volatile sig_atomic_t noteCount = 0;
mode_t notes[maximumNotes];
off_t limit = 0;
bool active = false;
rlimit previousLimit{};
struct sigaction previousAction {};

void noteWritersAtTheLimit(int) {
    for (int fd = 0; fd < highestDescriptor && noteCount < maximumNotes; ++fd) {
        struct stat info {};
        // A file being written has exactly the limit's size once the next byte is refused; other
        // sizes are passed over.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != limit)
            continue;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
            notes[noteCount] = info.st_mode & 07777;
            noteCount = noteCount + 1;
        }
    }
}

} // namespace

FileSizeLimit::FileSizeLimit(off_t bytes) {
    if (active)
        throw std::logic_error("only one FileSizeLimit at a time");
    limit = bytes;
    noteCount = 0;
    // The handler goes in before the limit drops, because SIGXFSZ by default ends the process.
    struct sigaction action {};
    action.sa_handler = noteWritersAtTheLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, &previousAction);
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit lowered = previousLimit;
    // Only the soft limit changes, so even an unprivileged process may raise it again.
    lowered.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
        ::sigaction(SIGXFSZ, &previousAction, nullptr);
        throw std::runtime_error("the file-size limit could not be lowered");
    }
    active = true;
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);
    active = false;
}

std::vector<mode_t> FileSizeLimit::modesAtTheLimit() const {
    return std::vector<mode_t>(notes, notes + noteCount);
}

} // namespace hn::testkit
