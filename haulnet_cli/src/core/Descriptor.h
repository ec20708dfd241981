#pragma once

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace hn::cli {

// One open file descriptor, closed on every way out; -1 holds none.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }

    // Closes now, so that a failing close (the last write's error on some file systems) is
    // seen: throws std::system_error.
    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            throw std::system_error(errno, std::generic_category());
        }
    }

private:
    int fd_;
};

} // namespace hn::cli
