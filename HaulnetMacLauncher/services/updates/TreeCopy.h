#pragma once

#include <string>

namespace hn::TreeCopy {

// Copies the folder `source` with everything in it to `destination`, which
// must not exist: folders, regular files (contents, modes, modification
// times) and symbolic links (as links, their targets unchanged). A device,
// pipe or socket in the tree is refused, since an application bundle holds
// none and a copy could not reproduce it faithfully. Throws
// std::runtime_error naming the path that failed; what was copied so far
// stays for the caller to remove.
void copy(const std::string& source, const std::string& destination);

} // namespace hn::TreeCopy
