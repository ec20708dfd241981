#pragma once

#include <sys/types.h>
#include <vector>

namespace hn::testkit {

// Lowers the process's file-size limit (RLIMIT_FSIZE) to `bytes` until destruction, so a
// write that would make a file longer fails (EFBIG) for every user, root included: a way to
// make a file write fail half-way where folder permissions stop nobody. The refused write
// signals the process (SIGXFSZ) from inside the write; the handler notes the permission bits
// of every file then open for writing that has reached the limit, which is the mode the file
// being written had when its first `bytes` bytes were in it. One limit at a time.
class FileSizeLimit {
public:
    explicit FileSizeLimit(off_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The modes noted (permission bits, 07777), in the order of the refused writes.
    std::vector<mode_t> modesAtTheLimit() const;
};

} // namespace hn::testkit
