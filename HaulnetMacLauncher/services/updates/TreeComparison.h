#pragma once

#include <optional>
#include <string>

namespace hn::TreeComparison {

// Compares the tree at `copy` with the tree at `original`, entry by entry:
// the same names in every folder, and for each entry the same file type and
// mode, the same target for a link and the same bytes for a file. Returns the
// first difference found, as a sentence naming the path in the copy, or
// nothing when the copy is faithful. Throws std::runtime_error when a folder
// or file of either tree cannot be read.
std::optional<std::string> firstDifference(const std::string& original, const std::string& copy);

} // namespace hn::TreeComparison
