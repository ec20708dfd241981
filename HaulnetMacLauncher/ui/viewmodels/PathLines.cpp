#include "ui/viewmodels/PathLines.h"

#include <QStringList>

namespace hn {
namespace {

const QChar separator = QLatin1Char('/');
const QString cut = QStringLiteral("…");

// The length of the first line of `path` from `from`: up to and with the
// last separator within `width`, or `width` when a name fills the line.
qsizetype lineLength(const QString& path, qsizetype from, int width) {
    const qsizetype last = path.lastIndexOf(separator, from + width - 1);
    return last > from ? last - from + 1 : width;
}

// `path` broken into lines of at most `width` characters.
QStringList wrapped(const QString& path, int width) {
    QStringList lines;
    qsizetype from = 0;
    while (path.size() - from > width) {
        const qsizetype length = lineLength(path, from, width);
        lines << path.mid(from, length);
        from += length;
    }
    lines << path.mid(from);
    return lines;
}

// The end of `path` in at most `width` characters, from a separator where
// one lies within them.
QString ending(const QString& path, int width) {
    const qsizetype start = path.indexOf(separator, path.size() - width);
    return start >= 0 ? path.mid(start) : path.right(width);
}

} // namespace

QString PathLines::twoLines(const QString& path, int lineCharacters) {
    if (lineCharacters <= 1 || path.size() <= lineCharacters)
        return path;
    const QStringList lines = wrapped(path, lineCharacters);
    if (lines.size() <= 2)
        return lines.join(QLatin1Char('\n'));
    return lines.constFirst() + QLatin1Char('\n') + cut + ending(path, lineCharacters - 1);
}

} // namespace hn
