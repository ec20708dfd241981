#pragma once

#include <QByteArrayView>

#include <cstddef>

namespace hn::PropertyList {

// Containers may nest this deep below the top-level dictionary.
inline constexpr int maximumDepth = 64;

// A binary list may share one object from many places; libplist copies it at
// each, so the copies are counted and bounded.
inline constexpr std::size_t maximumNodes = 1'000'000;

// Checks on the raw bytes what libplist itself does not survive, before it
// sees them: its parsers and its free recurse once per level, so a deep list
// would overflow the stack, and a dictionary key holding U+0000 trips an
// assertion in its key accessor. Throws PropertyListError when the bytes
// nest deeper than maximumDepth, expand beyond maximumNodes, or a binary
// list's key is not a string without NUL (or its structure cannot be read).
void checkShape(QByteArrayView bytes);

} // namespace hn::PropertyList
