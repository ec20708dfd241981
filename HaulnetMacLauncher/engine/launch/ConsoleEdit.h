#pragma once

#include <QString>

namespace hn {

// One change of the console text as its viewers apply it, so that none of them has to
// compare the whole text with a copy to find out: `appended` went on at the end, then
// `removed` code units went from the start (the bound's cut, which may take some of what
// was just appended). A replacement is a text that does not continue the old one (a clear,
// a text set anew): `appended` is then all of it.
struct ConsoleEdit {
    QString appended;
    qsizetype removed = 0;
    bool replaces = false;
};

} // namespace hn
