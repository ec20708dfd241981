#pragma once

#include <QString>
#include <chrono>

namespace hn {

// The settings store's lock, held while its file is read for a change and written: an
// exclusive flock on "<file>.lock" beside it, which every process of the store takes, so a
// change is made over what the file holds at that moment and no two writes cross. A holder
// that hangs (a stopped copy of the launcher, a backup tool) must not hold this one up for
// ever, so it is waited for `wait` at most. Throws std::runtime_error saying why when the
// lock cannot be had.
class StoreLock {
public:
    StoreLock(const QString& path, std::chrono::milliseconds wait);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace hn
