#pragma once

#include <cstddef>
#include <string_view>

namespace hn::text {

// Character classes of the redaction rules, with the meaning ICU gives them,
// so a log line is judged the same way whatever script it is written in.
// The line is a sequence of code points; positions count code points.

// [0-9]: the ASCII digits only.
constexpr bool isAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// \d: any decimal digit (Unicode category Nd), not only 0-9.
bool isDecimalDigit(char32_t c);

// \s: tab, the line ends and every separator of category Z.
bool isWhiteSpace(char32_t c);

// \w: letters, marks, decimal digits, letter numbers and connector punctuation.
bool isWordCharacter(char32_t c);

// Combining marks and format characters, which a word boundary looks through.
bool isCombiningOrFormat(char32_t c);

// Simple case folding: the form two characters share when they are equal in
// any letter case. Folds the long s to "s" and the Kelvin sign to "k", as a
// case-insensitive pattern must.
char32_t foldCase(char32_t c);

// [A-Z] in a case-insensitive pattern: the ASCII letters and every character
// that folds to one of them.
bool isCaselessAsciiLetter(char32_t c);

// [0-9a-f] in a case-insensitive pattern.
bool isHexDigit(char32_t c);

// \b: the position lies between a word character and a non-word character
// (the line's ends count as non-word). A combining mark or a format
// character right after the position is never a boundary, and the look back
// skips over them, as ICU does.
bool isWordBoundary(std::u32string_view line, std::size_t position);

} // namespace hn::text
