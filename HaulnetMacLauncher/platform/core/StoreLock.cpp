#include "platform/core/StoreLock.h"

#include "platform/core/SystemError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace hn {
namespace {

using SystemError::fail;

} // namespace

StoreLock::StoreLock(const QString& path, std::chrono::milliseconds wait) {
    const QString lockPath = path + QStringLiteral(".lock");
    m_fd = ::open(QFile::encodeName(lockPath).constData(),
                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, S_IRUSR | S_IWUSR);
    if (m_fd < 0)
        fail(QStringLiteral("cannot open the lock %1: %2").arg(lockPath, SystemError::text(errno)));
    // flock has no time-out of its own; a short pause between tries, growing to a bound,
    // takes a lock let go at once without spinning on one held for long.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
            continue;
        }
        ::close(m_fd);
        if (error == EWOULDBLOCK)
            fail(QStringLiteral("another program has held the lock %1 for more than %2 ms; quit "
                                "other copies of the launcher")
                     .arg(lockPath)
                     .arg(wait.count()));
        fail(QStringLiteral("cannot lock %1: %2").arg(lockPath, SystemError::text(error)));
    }
}

StoreLock::~StoreLock() {
    ::close(m_fd); // closing releases the lock
}

} // namespace hn
