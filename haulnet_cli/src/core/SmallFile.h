#pragma once

#include <cstddef>
#include <string>

namespace hn::cli {

// The start of a file that is expected to be small: all of it, or the first maxBytes + 1 bytes
// when it is larger, so the caller can tell that apart and say so. Read in blocks: a buffer of
// the whole bound would cost its zero-filling on every read. Only a regular file is read, and
// nothing waits: a FIFO, device or socket at `path` is refused at once. A file that cannot be
// opened or read, or is not a regular file, throws std::system_error carrying the system's
// error number (EISDIR for a folder, EINVAL for anything else that is no regular file).
std::string readSmallFile(const std::string& path, std::size_t maxBytes);

// The first line of a small file without its "\n", read as readSmallFile reads and under the
// same bound: a first line longer than maxBytes comes back as its first maxBytes + 1 bytes.
// Reading stops at the line end, so the rest of the file costs nothing.
std::string readSmallFileFirstLine(const std::string& path, std::size_t maxBytes);

} // namespace hn::cli
