#pragma once

#include <QStringView>
#include <QTextBoundaryFinder>
#include <array>

namespace hn::Graphemes {

// True for a code unit that never joins a neighbour which is also one of them: letters of
// the Latin, Cyrillic and Greek blocks that carry no marks of their own, ASCII, the C0 and
// C1 controls except CR, general punctuation and the box and block drawings of progress
// bars. Between two such units there is always a boundary, whatever comes before, so long
// runs of ordinary output are counted without asking the Unicode tables for each one.
bool standsAlone(char16_t unit);

// Calls `visit(position)` with the start of every character (grapheme cluster) of `text`,
// in order, until it returns false. `text` must begin at a clean start of the whole text
// (see below).
template <typename Visit> void forEachStart(QStringView text, Visit&& visit);

// A clean start is a character's start where Qt's rules begin afresh: the start of the
// text, just after a line feed, or between two units that stand alone. Qt's finder does not
// begin afresh at every boundary (a regional indicator after an emoji pairs differently
// when the finder starts at it), so every walk that goes on from a remembered place starts
// at a clean one.
struct Walk {
    qsizetype characters = 0;    // characters passed
    qsizetype position = 0;      // where the walk stopped: the next character's start, or the end
    qsizetype cleanPosition = 0; // the last clean start at or before `position`
    qsizetype cleanIndex = 0;    // how many characters come before it
    qsizetype lastStart = 0;     // where the last character passed starts
};
// Walks `text` from its start (a clean start) past `limit` characters, and on to the first
// character that starts at `position` or later, or to the end.
Walk walk(QStringView text, qsizetype limit, qsizetype position = 0);

namespace detail {
extern const std::array<quint64, 1024> standAloneBits;
inline bool bit(char16_t unit) {
    return (standAloneBits[unit >> 6] >> (unit & 63)) & 1;
}
} // namespace detail

inline bool standsAlone(char16_t unit) {
    return detail::bit(unit);
}

template <typename Visit> void forEachStart(QStringView text, Visit&& visit) {
    const qsizetype size = text.size();
    const char16_t* units = text.utf16();
    qsizetype position = 0; // always the start of a character
    while (position < size) {
        while (position + 1 < size && detail::bit(units[position]) &&
               detail::bit(units[position + 1])) {
            if (!visit(position))
                return;
            ++position;
        }
        if (position + 1 == size) {
            visit(position);
            return;
        }
        // A unit here may join its neighbour: the Unicode rules decide up to the next place
        // where two stand-alone units meet, which is surely a boundary.
        qsizetype end = position + 2;
        while (end < size && !(detail::bit(units[end - 1]) && detail::bit(units[end])))
            ++end;
        const qsizetype length = end - position;
        std::array<unsigned char, 256> buffer;
        const bool fits = length < qsizetype(buffer.size());
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                                   reinterpret_cast<const QChar*>(units + position), length,
                                   fits ? buffer.data() : nullptr, fits ? buffer.size() : 0);
        for (qsizetype at = 0; at >= 0 && at < length; at = finder.toNextBoundary())
            if (!visit(position + at))
                return;
        position = end;
    }
}

} // namespace hn::Graphemes
