#pragma once

#include <QString>
#include <QVariantList>

namespace hn::PrintfFormatter {

// Fills a printf-style format with `arguments`. Placeholders:
//   "%@"  an argument as text
//   "%d"  an integer argument in plain ASCII digits, with no grouping in any
//         language; any other argument is printed as "%@" prints it
//   "%%"  one "%"
//   "%<n>$@", "%<n>$d"  the n-th argument (1-based), so translators can
//         reorder them
// A placeholder without a matching argument, and anything after "%" that is
// none of the above, stays in the text as written: a broken table entry then
// shows visibly instead of crashing. Extra arguments are ignored. An argument
// that holds no value (an empty text, a null value) shows as "—" (U+2014).
QString format(const QString& format, const QVariantList& arguments);

} // namespace hn::PrintfFormatter
