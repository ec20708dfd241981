#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hn::cli {

// A syntax or interpolation error of an INI text; what() names the file and the line.
class IniError : public std::runtime_error {
public:
    explicit IniError(const std::string& message) : std::runtime_error(message) {}
};

// One section: its keys (stored in lower case) in file order, with the raw values.
struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;

    const std::string* raw(std::string_view key) const;
};

// The INI dialect of the configuration file: "[name]" opens a section (names are
// case-sensitive); "key = value" or "key: value", split at the first "=" or ":" and trimmed;
// keys are case-insensitive; whole-line comments start with "#" or ";" (no inline comments);
// an indented line continues the previous value; "%(name)s" inserts another key of the same
// section (or of DEFAULT) and "%%" is a percent sign; keys of "DEFAULT" count as keys of
// every other section. A line before any section, a duplicate section or a duplicate key in
// one section is an error.
class IniFile {
public:
    // Parses the text; source names the file in error messages.
    static IniFile parse(std::string_view text, const std::string& source);

    // Reads the file; a missing or unreadable file gives an empty IniFile.
    static IniFile read(const std::string& path);

    // Sections other than DEFAULT, in file order.
    const std::vector<IniSection>& sections() const { return sections_; }
    const IniSection* section(std::string_view name) const;
    bool hasSection(std::string_view name) const { return section(name) != nullptr; }

    // The interpolated value of a key in a section (DEFAULT's keys included); nothing when
    // the section or the key does not exist. Throws IniError for a bad reference, for one
    // nested too deeply, and for a substitution that writes more than 1 MiB on its way.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    bool hasOption(std::string_view section, std::string_view key) const;

    // The Boolean words: 1/yes/true/on and 0/no/false/off in any case; anything else throws
    // std::invalid_argument "Not a boolean: <value>".
    static bool toBoolean(const std::string& value);

private:
    std::string interpolate(const IniSection& section, std::string_view key,
                            const std::string& value, int depth, std::size_t& work) const;
    const std::string* lookup(const IniSection& section, std::string_view key) const;

    std::string source_;
    std::vector<IniSection> sections_;
    IniSection defaults_{"DEFAULT", {}};
};

} // namespace hn::cli
