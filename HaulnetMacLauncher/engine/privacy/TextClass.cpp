/*
 * Sorts single code points into the classes that the redaction rules match on. Low code points are
 * settled by plain comparisons, and only the others cost a category or case-folding lookup in Qt.
 * The word-boundary test builds on two of these classes and is the only one that looks at a
 * character's neighbours. Nothing here keeps state, so the calls need no order.
 */
#include "engine/privacy/TextClass.h"

#include <QChar>

namespace hn::text {
namespace {

bool isAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

} // namespace

bool isDecimalDigit(char32_t c) {
    if (c < 0x80)
        return isAsciiDigit(c);
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

bool isWhiteSpace(char32_t c) {
    if (c < 0x80)
        return c == U' ' || (c >= U'\t' && c <= U'\r');
    // U+0085 (next line) is a control character by category, so the separator cases below would
    // miss it.
    if (c == 0x85)
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool isWordCharacter(char32_t c) {
    if (c < 0x80)
        return isAsciiLetter(c) || isAsciiDigit(c) || c == U'_';
    // The zero-width non-joiner and joiner are format characters, a category the cases below leave
    // out.
    if (c == 0x200C || c == 0x200D)
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

bool isCombiningOrFormat(char32_t c) {
    if (c < 0x300)
        return c == 0xAD; // the soft hyphen is the only format character below the marks
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

char32_t foldCase(char32_t c) {
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

bool isCaselessAsciiLetter(char32_t c) {
    if (c < 0x80)
        return isAsciiLetter(c);
    const char32_t folded = foldCase(c);
    return folded >= U'a' && folded <= U'z';
}

bool isHexDigit(char32_t c) {
    return isAsciiDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

bool isWordBoundary(std::u32string_view line, std::size_t position) {
    bool nextIsWord = false;
    if (position < line.size()) {
        if (isCombiningOrFormat(line[position]))
            return false;
        nextIsWord = isWordCharacter(line[position]);
    }
    bool previousIsWord = false;
    // Looks past marks to the character that carries them: in "e", U+0301, space, position 2 skips
    // the mark, finds "e" and is a boundary. With nothing but marks before the position, the
    // previous side stays non-word, as at the start of the line.
    for (std::size_t i = position; i > 0; --i) {
        if (!isCombiningOrFormat(line[i - 1])) {
            previousIsWord = isWordCharacter(line[i - 1]);
            break;
        }
    }
    return nextIsWord != previousIsWord;
}

} // namespace hn::text
