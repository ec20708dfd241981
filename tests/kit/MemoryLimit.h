#pragma once

#include <cstddef>
#include <sys/resource.h>

namespace hn::testkit {

// Lets the process map at most `bytes` more private memory than it has mapped now, until
// destruction (RLIMIT_DATA: the heap and every private writable mapping, the allocators of
// AddressSanitizer included). Around a test that feeds an endless or huge input, a regression
// that reads on fails at once (std::bad_alloc, or the sanitizer's out-of-memory report)
// instead of eating the machine's memory. The limit holds for every thread, so the budget
// must cover what the code under test needs besides. One limit at a time.
class MemoryLimit {
public:
    explicit MemoryLimit(std::size_t bytes);
    ~MemoryLimit();
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

private:
    rlimit m_previous{};
};

} // namespace hn::testkit
