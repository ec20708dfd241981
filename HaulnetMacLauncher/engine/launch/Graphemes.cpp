#include "engine/launch/Graphemes.h"

namespace hn::Graphemes {
namespace detail {
namespace {

struct Range {
    char16_t first;
    char16_t last;
};

// Grapheme class Other or Control, and not pictographic (an emoji may join across a zero
// width joiner): checked against the Unicode tables for every unit by a test.
constexpr Range standAloneRanges[] = {
    {0x0000, 0x000C}, // controls before CR: CR joins the LF after it
    {0x000E, 0x00A8}, // ASCII, C1 controls, Latin-1 up to the copyright sign
    {0x00AA, 0x00AD},
    {0x00AF, 0x02FF}, // Latin-1 after the registered sign, Latin Extended, IPA, modifiers
    {0x0370, 0x0482}, // Greek and Cyrillic before the Cyrillic combining marks
    {0x048A, 0x052F},
    {0x1E00, 0x1FFF}, // Latin Extended Additional (Vietnamese), Greek Extended
    {0x2010, 0x2027}, // dashes, quotes, bullets, ellipsis
    {0x2030, 0x203B},
    {0x2500, 0x259F}, // box drawing and block elements
};

constexpr std::array<quint64, 1024> makeBits() {
    std::array<quint64, 1024> bits{};
    for (const Range& range : standAloneRanges)
        for (unsigned unit = range.first; unit <= range.last; ++unit)
            bits[unit >> 6] |= quint64(1) << (unit & 63);
    return bits;
}

} // namespace

const std::array<quint64, 1024> standAloneBits = makeBits();

} // namespace detail

Walk walk(QStringView text, qsizetype limit, qsizetype position) {
    Walk result;
    const char16_t* units = text.utf16();
    bool stopped = false;
    forEachStart(text, [&](qsizetype start) {
        if (start == 0 || units[start - 1] == u'\n' ||
            (detail::bit(units[start - 1]) && detail::bit(units[start]))) {
            result.cleanPosition = start;
            result.cleanIndex = result.characters;
        }
        if (result.characters >= limit && start >= position) {
            result.position = start;
            stopped = true;
            return false;
        }
        result.lastStart = start;
        ++result.characters;
        return true;
    });
    if (!stopped)
        result.position = text.size();
    return result;
}

} // namespace hn::Graphemes
