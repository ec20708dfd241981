#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace hn::FileTree {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now, so an error of the close (a late write failure) is seen.
    int close();

private:
    int m_fd;
};

// One entry of a folder, with the status of the entry itself (a link is not
// followed).
struct Entry {
    std::string name;
    struct stat status {};
};

// The entries of the folder at `path`, without "." and "..", sorted by name.
// Throws std::runtime_error naming the folder when it cannot be read.
std::vector<Entry> list(const std::string& path);

// The status of `path` itself (a link is not followed). Throws
// std::runtime_error naming the path.
struct stat status(const std::string& path);

// Removes the tree at `path`, making read-only folders inside it writable
// first, so a copy of a bundle with such folders can be taken away again.
// Returns false when something stayed.
bool remove(const std::string& path);

// "<what> <path>: <the system's reason>"
std::string failure(const char* what, const std::string& path, int error);

} // namespace hn::FileTree
