#pragma once

#include <QString>

namespace hn {

// A path laid out in a box of two lines of monospaced text: it breaks after
// a separator, never inside a folder's name (unless one name is longer than
// a line), and a path too long for the two lines keeps its beginning and
// its end with the middle cut out ("…").
class PathLines {
public:
    // `path` in lines of at most `lineCharacters` characters, joined by
    // line breaks; unchanged when it fits one line or no width is known.
    static QString twoLines(const QString& path, int lineCharacters);
};

} // namespace hn
