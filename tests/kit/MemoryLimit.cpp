/*
 * Caps the growth of the process's data memory by lowering the soft RLIMIT_DATA to present use
 * plus a budget, and puts the saved limits back on destruction. A flag shared by the process makes
 * the constructor refuse a second limit before it touches anything.
 */
#include "kit/MemoryLimit.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hn::testkit {
namespace {

bool active = false;

// What RLIMIT_DATA counts of the process now ("VmData" in /proc/self/status, in kB).
rlim_t mappedDataBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmData:", 0) == 0)
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    }
    throw std::runtime_error("MemoryLimit: /proc/self/status has no VmData line; a memory limit "
                             "needs Linux's /proc");
}

} // namespace

MemoryLimit::MemoryLimit(std::size_t bytes) {
    if (active)
        throw std::logic_error("only one MemoryLimit at a time");
    if (::getrlimit(RLIMIT_DATA, &m_previous) != 0)
        throw std::system_error(errno, std::generic_category(), "getrlimit(RLIMIT_DATA)");
    rlimit lowered = m_previous;
    // Only the soft limit moves, so the destructor can raise it again without privileges. With 100
    // MiB mapped and a budget of 64 MiB it becomes 164 MiB, unless a lower limit already holds.
    lowered.rlim_cur = std::min(m_previous.rlim_cur, mappedDataBytes() + rlim_t(bytes));
    if (::setrlimit(RLIMIT_DATA, &lowered) != 0)
        throw std::system_error(errno, std::generic_category(), "setrlimit(RLIMIT_DATA)");
    // Set last, because a constructor that throws gets no destructor call to reset it.
    active = true;
}

MemoryLimit::~MemoryLimit() {
    ::setrlimit(RLIMIT_DATA, &m_previous);
    active = false;
}

} // namespace hn::testkit
