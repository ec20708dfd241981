#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hn::redaction {

// The redaction rules as hand-written scanners. Each finder gives exactly the
// leftmost match that the rule's regular expression would give, but in time
// linear in the line: a backtracking engine needs quadratic time for some of
// these patterns (the e-mail rule on a long run of letters), and a log line
// is outside input of any length.

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The leftmost match that starts at or after `from`, or none.
using Finder = std::optional<Span> (*)(std::u32string_view line, std::size_t from);

struct Rule {
    const char* name;
    Finder find;
    std::u32string_view replacement;
};

inline constexpr std::u32string_view identifyingLine = U"[REDACTED: potentially identifying line]";
inline constexpr std::u32string_view homeMarker = U"[HOME]";
inline constexpr std::u32string_view pathMarker = U"[PATH]";

// Whether the line names something that identifies the user: credentials,
// accounts, players or chat, in any letter case and also inside longer words.
// The markers redaction writes are not words of the line ("[EMAIL]" holds
// "email"), so a redacted text passes through again unchanged.
bool mentionsIdentifyingWord(std::u32string_view line);

// The pattern rules in the order they are applied: paths that start with a
// drive letter first, so no other rule takes the letter from the start of its
// path; then e-mail addresses, web addresses, long numbers, IPv4 addresses,
// colon-separated addresses, the other paths and UUIDs.
std::span<const Rule> patternRules();

// `line` with every non-overlapping match of `rule` replaced, left to right.
// Returns whether anything was replaced.
bool replaceAll(std::u32string_view line, const Rule& rule, std::u32string& out);

} // namespace hn::redaction
