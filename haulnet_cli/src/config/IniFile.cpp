/*
 * Turns INI text into sections of raw values and substitutes references only when a value is asked
 * for. read loads the file and passes it to parse, which goes line by line, remembering the open
 * section and the value that an indented line may extend. get finds the raw value in the section
 * or else in DEFAULT and lets interpolate expand it recursively, within a depth limit and a work
 * budget shared by the whole call. Bad references therefore surface in get, not while reading.
 */
#include "config/IniFile.h"

#include "core/SmallFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <system_error>

namespace hn::cli {
namespace {

// get starts at depth 1, so a value may sit behind nine nested references and the tenth throws.
// This also ends a key that refers to itself.
constexpr int maxInterpolationDepth = 10;
// What one value's substitution may cost: every byte it writes at any depth
// and every reference it follows. References that each name the one before
// several times grow as a power of the file's size; values we read are
// paths and options, far below this.
constexpr std::size_t maxInterpolationWork = 1u << 20;
// A configuration file is a few kilobytes; a larger one is not ours.
constexpr std::size_t maxFileBytes = 1u << 20;

std::string lower(std::string_view text) {
    std::string result(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F can be as plain char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// No line feed here, since getline removes it; the carriage return is listed so that files with
// CRLF line ends read the same.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view strip(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Removes the line breaks that parse added for blank lines after a value's last text.
std::string rstripLines(std::string text) {
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

std::string singleQuoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Offset of the first byte that does not belong to valid UTF-8, or npos.
std::size_t invalidUtf8Offset(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte gets 0.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        // A sequence cut off by the end of the text is reported at its lead byte. Two-byte leads
        // below 0xC2 would encode plain ASCII in overlong form.
        if (length == 0 || i + length > text.size() || (length == 2 && c < 0xC2)) {
            return i;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return i;
            }
        }
        i += length;
    }
    return std::string_view::npos;
}

} // namespace

// The stored names are already lower case, so only the wanted key is converted. The pointer leads
// into entries and holds until they change; null means absent, not empty.
const std::string* IniSection::raw(std::string_view key) const {
    const std::string wanted = lower(key);
    for (const auto& [name, value] : entries) {
        if (name == wanted) {
            return &value;
        }
    }
    return nullptr;
}

IniFile IniFile::parse(std::string_view text, const std::string& source) {
    if (const auto bad = invalidUtf8Offset(text); bad != std::string_view::npos) {
        throw IniError("'utf-8' codec can't decode byte 0x" +
                       [&] {
                           char hex[3];
                           // Two hex digits and the terminating zero fill the three bytes.
                           std::snprintf(hex, sizeof hex, "%02x",
                                         static_cast<unsigned char>(text[bad]));
                           return std::string(hex);
                       }() +
                       " in position " + std::to_string(bad) + ": invalid UTF-8 in " + source);
    }
    IniFile ini;
    ini.source_ = source;
    IniSection* current = nullptr;
    std::string* value = nullptr; // the value that an indented line continues
    std::size_t valueIndent = 0;
    int lineNumber = 0;
    const auto where = [&] {
        return "While reading from " + singleQuoted(source) + " [line " +
               std::to_string(lineNumber) + "]: ";
    };

    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::string_view content = strip(line);
        if (!content.empty() && (content.front() == '#' || content.front() == ';')) {
            continue; // whole-line comment; it neither ends nor extends a value
        }
        if (content.empty()) {
            if (value != nullptr) {
                *value += '\n'; // kept only when a continuation line follows
            }
            continue;
        }
        const std::size_t indent = line.find_first_not_of(" \t\r\f\v");
        // The indent is measured against the key's own line: after a key at column 2, a line at
        // column 3 continues the value, even if it looks like a header or a key, and one at column
        // 2 starts anew. "a", a blank line and an indented "b" give "a", two line breaks, "b".
        if (value != nullptr && indent > valueIndent) {
            // Blank lines before it were kept as line breaks, so they stay inside the value.
            *value += '\n';
            *value += std::string(content);
            continue;
        }
        value = nullptr;
        // The last bracket closes the name, so "[a]b]" opens "a]b" and text after it is ignored.
        // "[]" is no header and falls through to the key handling.
        if (content.front() == '[' && content.find(']', 1) != std::string_view::npos &&
            content.rfind(']') > 1) {
            const std::string name(content.substr(1, content.rfind(']') - 1));
            // DEFAULT is kept out of sections_ and may be opened repeatedly, but a repeated key in
            // it is still an error.
            if (name == "DEFAULT") {
                current = &ini.defaults_;
                continue;
            }
            if (ini.section(name) != nullptr) {
                throw IniError(where() + "section " + singleQuoted(name) + " already exists");
            }
            ini.sections_.push_back(IniSection{name, {}});
            // push_back may move the sections, so the pointer has to be taken again.
            current = &ini.sections_.back();
            continue;
        }
        if (current == nullptr) {
            throw IniError("File contains no section headers.\nfile: " + singleQuoted(source) +
                           ", line: " + std::to_string(lineNumber) + "\n" + singleQuoted(line));
        }
        // The first of either sign splits: "a:b=c" is key "a" with value "b=c".
        const auto delimiter = content.find_first_of("=:");
        const std::string key =
            delimiter == std::string_view::npos ? "" : lower(strip(content.substr(0, delimiter)));
        // Catches both a missing delimiter and an empty name, so the substr after the delimiter
        // below never starts from npos.
        if (key.empty()) {
            throw IniError("Source contains parsing errors: " + singleQuoted(source) +
                           "\n\t[line " + std::to_string(lineNumber) + "]: " + singleQuoted(line));
        }
        // Looks only into the open section, so a section may override a key of DEFAULT.
        if (current->raw(key) != nullptr) {
            throw IniError(where() + "option " + singleQuoted(key) + " in section " +
                           singleQuoted(current->name) + " already exists");
        }
        current->entries.emplace_back(key, std::string(strip(content.substr(delimiter + 1))));
        value = &current->entries.back().second;
        valueIndent = indent;
    }
    // Only now is it certain which blank lines had no continuation after them.
    for (auto& section : ini.sections_) {
        for (auto& entry : section.entries) {
            entry.second = rstripLines(entry.second);
        }
    }
    for (auto& entry : ini.defaults_.entries) {
        entry.second = rstripLines(entry.second);
    }
    return ini;
}

IniFile IniFile::read(const std::string& path) {
    std::string text;
    try {
        text = readSmallFile(path, maxFileBytes);
    } catch (const std::system_error&) {
        IniFile empty; // a missing or unreadable file is an empty one
        empty.source_ = path;
        return empty;
    }
    // Too large is an error, unlike unreadable: the user's settings are not silently dropped.
    if (text.size() > maxFileBytes) {
        throw IniError("File " + singleQuoted(path) + " is larger than " +
                       std::to_string(maxFileBytes) + " bytes");
    }
    return parse(text, path);
}

const IniSection* IniFile::section(std::string_view name) const {
    for (const auto& section : sections_) {
        if (section.name == name) {
            return &section;
        }
    }
    return nullptr;
}

// The section's own key comes first, DEFAULT's is the fallback.
const std::string* IniFile::lookup(const IniSection& section, std::string_view key) const {
    if (const std::string* value = section.raw(key)) {
        return value;
    }
    return defaults_.raw(key);
}

// Without the section the answer is false even if DEFAULT has the key. Nothing is expanded here,
// so get may still throw after a true.
bool IniFile::hasOption(std::string_view sectionName, std::string_view key) const {
    const IniSection* found = section(sectionName);
    return found != nullptr && lookup(*found, key) != nullptr;
}

std::optional<std::string> IniFile::get(std::string_view sectionName, std::string_view key) const {
    const IniSection* found = section(sectionName);
    if (found == nullptr) {
        return std::nullopt;
    }
    const std::string* raw = lookup(*found, key);
    if (raw == nullptr) {
        return std::nullopt;
    }
    std::size_t work = maxInterpolationWork;
    return interpolate(*found, key, *raw, 1, work);
}

std::string IniFile::interpolate(const IniSection& section, std::string_view key,
                                 const std::string& value, int depth, std::size_t& work) const {
    const auto fail = [&](const std::string& what) -> IniError {
        return IniError(what + ": option " + singleQuoted(lower(key)) + " in section " +
                        singleQuoted(section.name) + ", raw value: " + singleQuoted(value));
    };
    if (depth > maxInterpolationDepth) {
        throw fail("Recursion limit exceeded in value substitution");
    }
    const auto spend = [&](std::size_t cost) {
        // Compared before subtracting, because the unsigned budget would wrap around.
        if (cost > work) {
            throw fail("Value substitution expands beyond " + std::to_string(maxInterpolationWork) +
                       " bytes");
        }
        work -= cost;
    };
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        spend(1);
        if (value[i] != '%') {
            result += value[i];
            continue;
        }
        if (i + 1 < value.size() && value[i + 1] == '%') {
            result += '%';
            ++i;
            continue;
        }
        const auto close = value.find(")s", i);
        if (i + 1 >= value.size() || value[i + 1] != '(' || close == std::string::npos) {
            throw fail("'%' must be followed by '%' or '(', or a reference must end in ')s', "
                       "found: " +
                       singleQuoted(value.substr(i)));
        }
        const std::string name = value.substr(i + 2, close - i - 2);
        // The lookup starts in the section asked for, even when the value came from DEFAULT:
        // there, "%(base)s/x" gives "/a/x" in a section with base = /a.
        const std::string* referenced = lookup(section, name);
        if (name.empty() || referenced == nullptr) {
            throw fail("Bad value substitution: interpolation key " + singleQuoted(lower(name)) +
                       " is not a valid option name");
        }
        const std::string inserted = interpolate(section, name, *referenced, depth + 1, work);
        // Inserted text is paid for again at each level: "%(x)s" with x = abc costs 1 for the
        // percent sign, 3 inside and 3 here, 7 in all. It is not scanned again, so a percent sign
        // that came from "%%" stays plain.
        spend(inserted.size());
        result += inserted;
        // Moves to the closing "s"; the loop's increment then steps past it.
        i = close + 1;
    }
    return result;
}

bool IniFile::toBoolean(const std::string& value) {
    // Whole words are compared without trimming; parse has already stripped the raw value.
    const std::string word = lower(value);
    if (word == "1" || word == "yes" || word == "true" || word == "on") {
        return true;
    }
    if (word == "0" || word == "no" || word == "false" || word == "off") {
        return false;
    }
    throw std::invalid_argument("Not a boolean: " + value);
}

} // namespace hn::cli
