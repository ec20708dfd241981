#pragma once

#include <cstddef>
#include <functional>

namespace hn::cli {

// The cores this process may run on (its CPU affinity), at least one.
std::size_t availableCores();

// Runs work(0) to work(count - 1) on up to `threads` threads, the caller's among them, and
// never on more threads than items. Items are started in index order; once one throws, no
// item after it is started, and when every thread has stopped the exception of the lowest
// item that threw is rethrown: the caller sees the failure a plain loop would have shown.
void parallelEach(std::size_t count, std::size_t threads,
                  const std::function<void(std::size_t index)>& work);

} // namespace hn::cli
