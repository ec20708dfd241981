#include "engine/privacy/RedactionPatterns.h"

#include "engine/privacy/TextClass.h"

#include <array>
#include <vector>

namespace hn::redaction {
namespace {

using text::isAsciiDigit;
using text::isCaselessAsciiLetter;
using text::isDecimalDigit;
using text::isHexDigit;
using text::isWordBoundary;

// --- Keyword rule -----------------------------------------------------------

// Letters whose full case folding is two letters that a keyword contains; a
// case-insensitive match folds them that way ("paßword" names a password).
std::u32string_view fullFolding(char32_t c) {
    switch (c) {
    case 0x00DF: // sharp s
    case 0x1E9E: // capital sharp s
        return U"ss";
    case 0xFB01: // fi ligature
        return U"fi";
    case 0xFB05: // long s t ligature
    case 0xFB06: // st ligature
        return U"st";
    default:
        return {};
    }
}

// The marker that starts at `at`, or an empty view.
std::u32string_view markerAt(std::u32string_view line, std::size_t at);

// Each marker becomes two characters that no keyword holds: nothing inside a
// marker is a keyword, and no keyword (nor the one character a pair allows
// between its parts) spans one.
void foldLine(std::u32string_view line, std::u32string& folded) {
    folded.clear();
    folded.reserve(line.size());
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char32_t c = line[at];
        if (c == U'[') {
            const std::u32string_view marker = markerAt(line, at);
            if (!marker.empty()) {
                folded.append(2, U'\0');
                at += marker.size() - 1;
                continue;
            }
        }
        const std::u32string_view expansion = fullFolding(c);
        if (expansion.empty())
            folded.push_back(text::foldCase(c));
        else
            folded.append(expansion);
    }
}

// "first", one optional character of any kind, then "second", at the start of `text`.
bool containsPairAt(std::u32string_view text, std::u32string_view first,
                    std::u32string_view second) {
    if (!text.starts_with(first))
        return false;
    const std::u32string_view after = text.substr(first.size());
    return after.starts_with(second) || (!after.empty() && after.substr(1).starts_with(second));
}

constexpr std::array<std::u32string_view, 14> identifyingWords = {
    U"password", U"passwd", U"token",    U"authorization", U"cookie",  U"secret",  U"login",
    U"email",    U"e-mail", U"nickname", U"chat",          U"profile", U"account", U"credential",
};

struct WordPair {
    std::u32string_view first;
    std::u32string_view second;
};

constexpr std::array<WordPair, 3> identifyingPairs = {{
    {U"steam", U"id"},
    {U"player", U"name"},
    {U"user", U"name"},
}};

// --- Shared scanning helpers --------------------------------------------------

std::size_t runLength(std::u32string_view line, std::size_t from, bool (*member)(char32_t),
                      std::size_t cap = std::u32string_view::npos) {
    std::size_t end = from;
    while (end < line.size() && end - from < cap && member(line[end]))
        ++end;
    return end - from;
}

// --- 1. E-mail addresses ------------------------------------------------------
// (?i)[A-Z0-9._%+\-]+@[A-Z0-9.\-]+\.[A-Z]{2,}

bool isLocalPart(char32_t c) {
    return isCaselessAsciiLetter(c) || isAsciiDigit(c) || c == U'.' || c == U'_' || c == U'%' ||
           c == U'+' || c == U'-';
}

bool isDomainPart(char32_t c) {
    return isCaselessAsciiLetter(c) || isAsciiDigit(c) || c == U'.' || c == U'-';
}

// The domain after the "@" at `at`: the greedy domain run backs off to its
// last full stop that two letters follow, and the letters run on from there.
std::optional<std::size_t> emailDomainEnd(std::u32string_view line, std::size_t at) {
    const std::size_t start = at + 1;
    const std::size_t runEnd = start + runLength(line, start, isDomainPart);
    for (std::size_t dot = runEnd; dot-- > start + 1;) {
        if (line[dot] == U'.' && dot + 2 < runEnd && isCaselessAsciiLetter(line[dot + 1]) &&
            isCaselessAsciiLetter(line[dot + 2]))
            return dot + 1 + runLength(line, dot + 1, isCaselessAsciiLetter);
    }
    return std::nullopt;
}

std::optional<Span> findEmail(std::u32string_view line, std::size_t from) {
    // The local part is greedy and cannot hold an "@", so a match starts at
    // the beginning of the run of local-part characters that ends at an "@".
    std::size_t runStart = from;
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i] == U'@') {
            if (runStart < i) {
                if (const auto end = emailDomainEnd(line, i))
                    return Span{runStart, *end};
            }
            runStart = i + 1;
        } else if (!isLocalPart(line[i])) {
            runStart = i + 1;
        }
    }
    return std::nullopt;
}

// --- 2. Web addresses -----------------------------------------------------------
// https?://[^\s\"<>]+

bool isUrlCharacter(char32_t c) {
    return !text::isWhiteSpace(c) && c != U'"' && c != U'<' && c != U'>';
}

std::optional<Span> findUrl(std::u32string_view line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i) {
        if (!line.substr(i).starts_with(U"http"))
            continue;
        std::size_t next = i + 4;
        if (next < line.size() && line[next] == U's')
            ++next;
        if (!line.substr(next).starts_with(U"://"))
            continue;
        const std::size_t rest = next + 3;
        const std::size_t length = runLength(line, rest, isUrlCharacter);
        if (length > 0)
            return Span{i, rest + length};
    }
    return std::nullopt;
}

// --- 3. Long numbers --------------------------------------------------------------
// \b\d{15,20}\b

std::optional<Span> findLongNumber(std::u32string_view line, std::size_t from) {
    for (std::size_t i = from; i < line.size();) {
        if (!isDecimalDigit(line[i])) {
            ++i;
            continue;
        }
        // No boundary lies inside a run of digits, so only the whole run can match.
        const std::size_t length = runLength(line, i, isDecimalDigit);
        if (length >= 15 && length <= 20 && isWordBoundary(line, i) &&
            isWordBoundary(line, i + length))
            return Span{i, i + length};
        i += length;
    }
    return std::nullopt;
}

// --- 4. IPv4 addresses ---------------------------------------------------------------
// \b(?:\d{1,3}\.){3}\d{1,3}(?::\d+)?\b

std::optional<std::size_t> ipv4End(std::u32string_view line, std::size_t start) {
    std::size_t at = start;
    for (int group = 0; group < 3; ++group) {
        const std::size_t length = runLength(line, at, isDecimalDigit, 4);
        if (length < 1 || length > 3 || at + length >= line.size() || line[at + length] != U'.')
            return std::nullopt;
        at += length + 1;
    }
    const std::size_t length = runLength(line, at, isDecimalDigit, 4);
    if (length < 1 || length > 3)
        return std::nullopt;
    const std::size_t last = at + length;
    if (last < line.size() && line[last] == U':') {
        const std::size_t port = runLength(line, last + 1, isDecimalDigit);
        if (port > 0 && isWordBoundary(line, last + 1 + port))
            return last + 1 + port;
    }
    if (isWordBoundary(line, last))
        return last;
    return std::nullopt;
}

std::optional<Span> findIpv4(std::u32string_view line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i) {
        if (!isDecimalDigit(line[i]) || !isWordBoundary(line, i))
            continue;
        if (const auto end = ipv4End(line, i))
            return Span{i, *end};
    }
    return std::nullopt;
}

// --- 5. Colon-separated addresses ------------------------------------------------------
// (?i)\b(?:[0-9a-f]{0,4}:){2,}[0-9a-f:]{0,4}\b

bool isHexOrColon(char32_t c) {
    return isHexDigit(c) || c == U':';
}

// Each group is at most four hex digits and a colon, so the greedy loop has
// one way only; backtracking gives back whole groups, newest first, and
// tries the tail from longest to shortest after each.
std::optional<std::size_t> colonGroupsEnd(std::u32string_view line, std::size_t start,
                                          std::vector<std::size_t>& groupEnds) {
    groupEnds.clear();
    std::size_t at = start;
    for (;;) {
        const std::size_t digits = runLength(line, at, isHexDigit, 5);
        if (digits > 4 || at + digits >= line.size() || line[at + digits] != U':')
            break;
        at += digits + 1;
        groupEnds.push_back(at);
    }
    for (std::size_t group = groupEnds.size(); group-- > 1;) {
        const std::size_t tailStart = groupEnds[group];
        for (std::size_t tail = runLength(line, tailStart, isHexOrColon, 4) + 1; tail-- > 0;) {
            if (isWordBoundary(line, tailStart + tail))
                return tailStart + tail;
        }
    }
    return std::nullopt;
}

std::optional<Span> findColonGroups(std::u32string_view line, std::size_t from) {
    std::vector<std::size_t> groupEnds;
    for (std::size_t i = from; i < line.size(); ++i) {
        if (!isHexOrColon(line[i]) || !isWordBoundary(line, i))
            continue;
        if (const auto end = colonGroupsEnd(line, i, groupEnds))
            return Span{i, *end};
    }
    return std::nullopt;
}

// --- 6. Paths ---------------------------------------------------------------------------
// (?i)(?:[A-Z]:\\|/(?:Users|Volumes|Library|private|tmp|Applications)/)[^\r\n]*
// plus this OS's counterparts: user folders under /home and /root, and mount
// points under /media and /mnt.

constexpr std::array<std::u32string_view, 10> pathRoots = {
    U"users",        U"volumes", U"library", U"private", U"tmp",
    U"applications", U"home",    U"root",    U"media",   U"mnt",
};

bool startsWithCaseless(std::u32string_view line, std::size_t at, std::u32string_view lower) {
    if (line.size() - at < lower.size())
        return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (text::foldCase(line[at + i]) != lower[i])
            return false;
    }
    return true;
}

bool startsFolderPath(std::u32string_view line, std::size_t at) {
    if (line[at] != U'/')
        return false;
    for (std::u32string_view root : pathRoots) {
        const std::size_t slash = at + 1 + root.size();
        if (startsWithCaseless(line, at + 1, root) && slash < line.size() && line[slash] == U'/')
            return true;
    }
    return false;
}

bool startsDrivePath(std::u32string_view line, std::size_t at) {
    return isCaselessAsciiLetter(line[at]) && at + 2 < line.size() && line[at + 1] == U':' &&
           line[at + 2] == U'\\';
}

bool startsPath(std::u32string_view line, std::size_t at) {
    return startsFolderPath(line, at) || startsDrivePath(line, at);
}

// The path from the first place where `starts` holds to the end of the line.
std::optional<Span> findPathFrom(std::u32string_view line, std::size_t from,
                                 bool (*starts)(std::u32string_view, std::size_t)) {
    for (std::size_t i = from; i < line.size(); ++i) {
        if (starts(line, i))
            return Span{i, line.size()}; // a line holds no CR or LF
    }
    return std::nullopt;
}

std::optional<Span> findPath(std::u32string_view line, std::size_t from) {
    return findPathFrom(line, from, startsPath);
}

std::optional<Span> findDrivePath(std::u32string_view line, std::size_t from) {
    return findPathFrom(line, from, startsDrivePath);
}

// A folder of the users' homes, whose next component is a user's name (which may hold a space).
bool startsHomePath(std::u32string_view line, std::size_t at) {
    return line[at] == U'/' && ((startsWithCaseless(line, at + 1, U"users/")) ||
                                startsWithCaseless(line, at + 1, U"home/"));
}

std::optional<Span> findHomePath(std::u32string_view line, std::size_t from) {
    return findPathFrom(line, from, startsHomePath);
}

// --- 7. UUIDs ------------------------------------------------------------------------------
// (?i)\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b

constexpr std::size_t uuidLength = 36;

bool hasUuidShape(std::u32string_view line, std::size_t at) {
    for (std::size_t i = 0; i < uuidLength; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char32_t c = line[at + i];
        if (hyphen ? c != U'-' : !isHexDigit(c))
            return false;
    }
    return true;
}

std::optional<Span> findUuid(std::u32string_view line, std::size_t from) {
    for (std::size_t i = from; i + uuidLength <= line.size(); ++i) {
        if (isHexDigit(line[i]) && isWordBoundary(line, i) && hasUuidShape(line, i) &&
            isWordBoundary(line, i + uuidLength))
            return Span{i, i + uuidLength};
    }
    return std::nullopt;
}

// A drive letter is a letter that the e-mail and colon-group rules would take as the end of
// their match ("12:30:45C:\\Users\\bob"), leaving the rest of the path without its start:
// paths with a drive letter go first. A path into a user's home goes before the web addresses
// too: a web address ends at a space, and a user's name may hold one, so "/Users/alice smith"
// inside an address would leave "smith" and all after it. The other paths keep their place
// after the web addresses, so a web address with a path in it is one "[URL]" and the words
// after it stay.
constexpr std::array<Rule, 9> rules = {{
    {"drive path", findDrivePath, pathMarker},
    {"email", findEmail, U"[EMAIL]"},
    {"home path", findHomePath, pathMarker},
    {"url", findUrl, U"[URL]"},
    {"id", findLongNumber, U"[ID]"},
    {"ipv4", findIpv4, U"[IP]"},
    {"colon groups", findColonGroups, U"[IP]"},
    {"path", findPath, pathMarker},
    {"uuid", findUuid, U"[UUID]"},
}};

std::u32string_view markerAt(std::u32string_view line, std::size_t at) {
    const std::u32string_view rest = line.substr(at);
    if (rest.starts_with(identifyingLine))
        return identifyingLine;
    if (rest.starts_with(homeMarker))
        return homeMarker;
    for (const Rule& rule : rules) {
        if (rest.starts_with(rule.replacement))
            return rule.replacement;
    }
    return {};
}

} // namespace

bool mentionsIdentifyingWord(std::u32string_view line) {
    thread_local std::u32string folded;
    foldLine(line, folded);
    const std::u32string_view text = folded;
    // One pass: only positions whose letter starts some keyword are tried.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char32_t first = text[at];
        if (first < U'a' || first > U'u')
            continue;
        const std::u32string_view rest = text.substr(at);
        for (std::u32string_view word : identifyingWords) {
            if (word[0] == first && rest.starts_with(word))
                return true;
        }
        for (const WordPair& pair : identifyingPairs) {
            if (pair.first[0] == first && containsPairAt(rest, pair.first, pair.second))
                return true;
        }
    }
    return false;
}

std::span<const Rule> patternRules() {
    return rules;
}

bool replaceAll(std::u32string_view line, const Rule& rule, std::u32string& out) {
    out.clear();
    std::size_t from = 0;
    bool replaced = false;
    while (const auto match = rule.find(line, from)) {
        out.append(line.substr(from, match->begin - from));
        out.append(rule.replacement);
        from = match->end;
        replaced = true;
    }
    out.append(line.substr(from));
    return replaced;
}

} // namespace hn::redaction
