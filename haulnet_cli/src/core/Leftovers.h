#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hn::cli {

// What a run of the tool leaves when it is killed in the middle of making a temporary file or
// folder, found and removed by a later run. A run holds a lock on each temporary it makes for
// as long as it lives, so that another run that is still making one keeps it.
namespace Leftovers {

enum class Kind { file, folder };

// Whether `name` is `prefix`, at least `minMiddle` more characters, then `marker` and the six
// letters or digits mkstemp and mkdtemp put in place of "XXXXXX".
bool isTemporaryName(std::string_view name, std::string_view prefix, std::size_t minMiddle,
                     std::string_view marker);

// Marks the temporary open at `fd` as live for as long as this run keeps it open. Never waits.
void holdAsLive(int fd);

// Removes from `folder` every entry whose name `isOwnName` accepts that is of `kind` (a link
// never is), belongs to this user and that no live run holds; a folder with all it holds,
// through descriptors, never following a link. A leftover that cannot be removed stays for the
// next time: nothing here fails the run.
void sweep(const std::string& folder, const std::function<bool(std::string_view)>& isOwnName,
           Kind kind);

// Removes the folder `name` in the folder open at `parentFd` with everything in it, without
// following any link inside it. Returns whether it is gone.
bool removeTreeAt(int parentFd, const std::string& name);

} // namespace Leftovers
} // namespace hn::cli
