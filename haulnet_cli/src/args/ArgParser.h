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
//
// Every argument is first read on its own, in the standard parser's order: an argument that
// begins with "-" is an option when it names one (exactly, with "=", by a unique long prefix,
// or as a short option with its value attached); only otherwise does a blank in it (or its
// being a negative number) make it a positional. The arguments are then taken in order, and
// the help ends the parse where it stands.
class ArgParser {
public:
    ArgParser(std::string prog, std::string description, std::string epilog,
              std::vector<OptionDef> options, std::vector<PositionalDef> positionals);

    // Fills args. Returns false when the help was asked for (what follows it is then not
    // read). Throws UsageError for a malformed command line.
    bool parse(const std::vector<std::string>& arguments, Args& args) const;

    std::string usage() const;
    std::string help() const;
    const std::vector<OptionDef>& options() const { return options_; }

private:
    struct Match {
        enum class Form {
            name,     // "--gamedir", "--gamed", "-g"
            equals,   // "--gamed=/g", "-g=/g"
            attached, // "-g/g", "-vw": the rest after a short option
        };
        const OptionDef* option = nullptr;
        std::string flag;
        Form form = Form::name;
        std::optional<std::string> attached; // the value after "=" or after "-x"
    };

    // One argument as read on its own.
    struct Token {
        enum class Kind { positional, option, unknownOption, endOfOptions };
        Kind kind = Kind::positional;
        std::optional<Match> match;
    };

    std::vector<Token> tokenize(const std::vector<std::string>& arguments) const;
    Token readArgument(const std::string& argument) const;
    std::optional<Match> matchOption(const std::string& argument) const;
    const OptionDef* findExact(const std::string& flag) const;
    bool applyOption(const std::vector<std::string>& arguments, const std::vector<Token>& tokens,
                     std::size_t& index, Args& args) const;
    void storeValue(const OptionDef& option, const std::string& value, Args& args) const;
    void applyPositional(const PositionalDef& positional, const std::string& value,
                         Args& args) const;

    std::string prog_;
    std::string description_;
    std::string epilog_;
    std::vector<OptionDef> options_;
    std::vector<PositionalDef> positionals_;
};

} // namespace hn::cli
