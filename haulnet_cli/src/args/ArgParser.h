#pragma once

#include "args/Args.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hn::cli {

// One option of the command line.
struct OptionDef {
    enum class Kind {
        value,   // takes one text
        integer, // takes one whole number
        flag,    // a switch: true when given
        count,   // a counted switch ("-vv" is two)
        help,    // prints the help and ends with status 0
    };
    std::vector<std::string> flags; // "-b", "--beta": short ones first
    Kind kind = Kind::flag;
    std::string metavar;
    std::string help;
    std::vector<std::string> choices; // allowed values of a value option; empty: any
    std::function<void(Args&, const std::string&)> store; // value and integer options
    std::function<void(Args&)> set;                       // flag and count options
};

// One optional positional argument with its fixed choices, shown as its own help group.
struct PositionalDef {
    std::string name;
    std::string description;                                  // the group's description line
    std::vector<std::pair<std::string, std::string>> choices; // name and help text, in order
    int nameWidth = 0; // the names are left-aligned in this many characters
    std::function<void(Args&, const std::string&)> store;
};

// The command-line parser of haulnet-cli. Rules its users rely on: long options by any unique
// prefix ("--gamed" is "--gamedir"), "--opt=value" and "--opt value", "-xVALUE", clustered
// short switches ("-vv", "-vw"), the last value of a repeated option wins, "--" ends the
// options, and a value that begins with "-" is taken when it is attached with "=" or
// contains a blank (or is a negative number).
class ArgParser {
public:
    ArgParser(std::string prog, std::string description, std::string epilog,
              std::vector<OptionDef> options, std::vector<PositionalDef> positionals);

    // Fills args. Returns false when the help was asked for (nothing else is then done).
    // Throws UsageError for a malformed command line.
    bool parse(const std::vector<std::string>& arguments, Args& args) const;

    std::string usage() const;
    std::string help() const;
    const std::vector<OptionDef>& options() const { return options_; }

private:
    struct Match {
        const OptionDef* option = nullptr;
        std::string flag;
        std::optional<std::string> attached; // the value after "=" or after "-x"
    };

    std::optional<Match> matchOption(const std::string& argument) const;
    bool looksLikeOption(const std::string& argument) const;
    const OptionDef* findExact(const std::string& flag) const;
    void applyOption(Match match, const std::vector<std::string>& arguments, std::size_t& index,
                     Args& args, bool& helpAsked) const;
    void storeValue(const OptionDef& option, const std::string& value, Args& args) const;
    void applyPositionals(const std::vector<std::string>& values, Args& args) const;

    std::string prog_;
    std::string description_;
    std::string epilog_;
    std::vector<OptionDef> options_;
    std::vector<PositionalDef> positionals_;
};

} // namespace hn::cli
