#pragma once

#include <string>

namespace hn::cli {

// Copies the file `from` over `to`: into a new name in `to`'s folder, created with O_EXCL and
// O_NOFOLLOW, then renamed over `to` in one step. Whatever stands at `to`, a link to a file of
// the user above all, is replaced and never written through; a copy that fails leaves `to` as
// it was. The copy takes `from`'s permission bits, and with `keepTimes` its access and
// modification times too. Throws std::system_error with the system's error.
void copyOver(const std::string& from, const std::string& to, bool keepTimes = false);

} // namespace hn::cli
