/*
 * Turns a list of arguments into fields of Args, driven by tables of options and positionals, and
 * builds the usage and help texts from the same tables. Parsing has two passes: tokenize
 * classifies the arguments without touching Args, then parse walks the tokens in order and calls
 * the store and set functions of the tables. Fields are written during that walk, so Args can be
 * partly filled when a UsageError is thrown or the help ends the parse. The parser keeps no state
 * between calls besides its tables.
 */
#include "args/ArgParser.h"

#include "args/WholeNumber.h"
#include "core/FatalError.h"

#include <string_view>

namespace hn::cli {
namespace {

// Help texts start after this many characters. An invocation shares the line with its help only if
// two blanks still fit between them, so at most 22 characters, its indent included.
constexpr std::size_t helpColumn = 24;
// Limits the usage lines, and leaves 79 - 24 = 55 characters for each line of an option's help.
constexpr std::size_t lineWidth = 79;

// The separator is added only once there is text before it, so empty items at the front leave no
// trace: "" and "a" joined by "/" give "a".
std::string join(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) {
            text += separator;
        }
        text += item;
    }
    return text;
}

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Error messages name an option by all its spellings, as in "-g/--gamedir".
std::string displayName(const OptionDef& option) {
    return join(option.flags, "/");
}

// Parsing, usage and help all decide by this test. A new Kind that carries a value has to be added
// here, or applyOption treats it as a switch and calls set instead of store.
bool takesValue(const OptionDef& option) {
    return option.kind == OptionDef::Kind::value || option.kind == OptionDef::Kind::integer;
}

// An option without a metavar shows its choices instead, as in "{auto,dx11,gl}".
std::string metavarOf(const OptionDef& option) {
    if (!option.metavar.empty()) {
        return option.metavar;
    }
    return "{" + join(option.choices, ",") + "}";
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "-5" or "-.5" or "-2.5": a value, not an option.
bool isNegativeNumber(std::string_view text) {
    if (text.size() < 2 || text.front() != '-') {
        return false;
    }
    text.remove_prefix(1);
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) {
        return allDigits(text);
    }
    // The digits before the dot may be missing, those after it may not: "-.5" passes, "-5." and
    // "-." fail. "-1.2.3" fails because its second dot lands in the part that must be all digits.
    const auto whole = text.substr(0, dot);
    return (whole.empty() || allDigits(whole)) && allDigits(text.substr(dot + 1));
}

// Breaks text into lines of at most width characters at blanks.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // Leading or repeated blanks give empty words; dropping them reduces a run of blanks to
        // one.
        if (word.empty()) {
            continue;
        }
        // The 1 is the blank before the word: at width 55, a line of 50 still takes a word of 4
        // but not one of 5. A word longer than the width is never cut and gets a line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The metavar is repeated after each spelling: "-g DIR, --gamedir DIR".
std::string invocation(const OptionDef& option) {
    std::vector<std::string> parts;
    for (const auto& flag : option.flags) {
        parts.push_back(takesValue(option) ? flag + " " + metavarOf(option) : flag);
    }
    return join(parts, ", ");
}

} // namespace

// Each option needs at least one flag, because usage takes the first. Value and integer options
// need store, flag and count options need set; calling an empty std::function throws.
ArgParser::ArgParser(std::string prog, std::string description, std::string epilog,
                     std::vector<OptionDef> options, std::vector<PositionalDef> positionals)
    : prog_(std::move(prog)), description_(std::move(description)), epilog_(std::move(epilog)),
      options_(std::move(options)), positionals_(std::move(positionals)) {}

// The result points into options_, so it stays valid while the parser lives and is not moved or
// assigned. If two options shared a flag, the earlier one would win.
const OptionDef* ArgParser::findExact(const std::string& flag) const {
    for (const auto& option : options_) {
        for (const auto& candidate : option.flags) {
            if (candidate == flag) {
                return &option;
            }
        }
    }
    return nullptr;
}

// Tries the strictest reading first. An exact name therefore wins even when it begins other names:
// "--wine" is not ambiguous although "--wine-desktop" exists.
std::optional<ArgParser::Match> ArgParser::matchOption(const std::string& argument) const {
    using Form = Match::Form;
    if (const OptionDef* exact = findExact(argument)) {
        return Match{exact, argument, Form::name, std::nullopt};
    }
    // This comes before the attached form, so "-g=/g" gives the value "/g" and not "=/g". Only the
    // first "=" splits; the value may contain more.
    if (const auto equals = argument.find('='); equals != std::string::npos) {
        const std::string flag = argument.substr(0, equals);
        if (const OptionDef* exact = findExact(flag)) {
            return Match{exact, flag, Form::equals, argument.substr(equals + 1)};
        }
    }
    if (argument.rfind("--", 0) == 0) {
        const auto equals = argument.find('=');
        // Without "=", equals is npos and substr takes the whole argument.
        const std::string prefix = argument.substr(0, equals);
        const bool withValue = equals != std::string::npos;
        std::vector<Match> candidates;
        for (const auto& option : options_) {
            for (const auto& flag : option.flags) {
                if (flag.rfind("--", 0) == 0 && flag.rfind(prefix, 0) == 0) {
                    candidates.push_back(
                        Match{&option, flag, withValue ? Form::equals : Form::name,
                              withValue ? std::optional(argument.substr(equals + 1))
                                        : std::nullopt});
                }
            }
        }
        // "--game" ends here, since it begins both "--gamedir" and "--game-options". The throw
        // comes from tokenize, before any field is written, so it is raised even when a help
        // option stands earlier.
        if (candidates.size() > 1) {
            std::vector<std::string> names;
            for (const auto& candidate : candidates) {
                names.push_back(candidate.flag);
            }
            throw UsageError("ambiguous option: " + argument + " could match " + join(names, ", "));
        }
        if (candidates.size() == 1) {
            return candidates.front();
        }
        return std::nullopt;
    }
    // "-xVALUE" and clusters such as "-vw": the first two characters name the option.
    if (argument.size() > 2) {
        if (const OptionDef* option = findExact(argument.substr(0, 2))) {
            // Whether the rest is a value ("-g/g") or more switches ("-vw") is left to
            // applyOption, which knows the option's kind.
            return Match{option, argument.substr(0, 2), Form::attached, argument.substr(2)};
        }
    }
    return std::nullopt;
}

// Empty text and a lone "-" are positionals. Options are tried before the blank rule, so the
// single argument "--game-options=-nointro -64bit" stays an option despite its blank.
ArgParser::Token ArgParser::readArgument(const std::string& argument) const {
    if (argument.size() < 2 || argument.front() != '-') {
        return Token{Token::Kind::positional, std::nullopt};
    }
    if (auto match = matchOption(argument)) {
        return Token{Token::Kind::option, std::move(match)};
    }
    // A text with a blank that names no option is a value ("-nointro -64bit"), and so is a
    // negative number.
    if (isNegativeNumber(argument) || argument.find(' ') != std::string::npos) {
        return Token{Token::Kind::positional, std::nullopt};
    }
    // Nothing is thrown yet: parse collects these to report them together. Such an argument is not
    // accepted as a separate option value either.
    return Token{Token::Kind::unknownOption, std::nullopt};
}

// Gives exactly one token per argument; parse and applyOption use the same index for both lists.
// An argument is classified without regard to the option before it, which may later claim it as
// its value.
std::vector<ArgParser::Token> ArgParser::tokenize(const std::vector<std::string>& arguments) const {
    std::vector<Token> tokens;
    tokens.reserve(arguments.size());
    bool optionsEnded = false;
    for (const auto& argument : arguments) {
        if (optionsEnded) {
            tokens.push_back(Token{Token::Kind::positional, std::nullopt});
        } else if (argument == "--") {
            // Only the first "--" has this meaning; a second one is a positional.
            optionsEnded = true;
            tokens.push_back(Token{Token::Kind::endOfOptions, std::nullopt});
        } else {
            tokens.push_back(readArgument(argument));
        }
    }
    return tokens;
}

// All checks run before store, so a refused value never reaches Args.
void ArgParser::storeValue(const OptionDef& option, const std::string& value, Args& args) const {
    if (!option.choices.empty()) {
        bool allowed = false;
        std::vector<std::string> shown;
        for (const auto& choice : option.choices) {
            allowed = allowed || choice == value;
            shown.push_back(quoted(choice));
        }
        if (!allowed) {
            throw UsageError("argument " + displayName(option) + ": invalid choice: " +
                             quoted(value) + " (choose from " + join(shown, ", ") + ")");
        }
    }
    // The number is only tested here. The store function still gets the text and converts it
    // itself.
    if (option.kind == OptionDef::Kind::integer && !parseWholeNumber(value)) {
        throw UsageError("argument " + displayName(option) +
                         ": invalid int value: " + quoted(value));
    }
    option.store(args, value);
}

// Handles one option argument, including a whole cluster, and returns false when it reaches the
// help. index moves forward only if the value is a separate argument.
bool ArgParser::applyOption(const std::vector<std::string>& arguments,
                            const std::vector<Token>& tokens, std::size_t& index,
                            Args& args) const {
    // Every option that the argument names is read, with its value, before any is applied, so
    // that a malformed cluster is reported even when it begins with the help.
    std::vector<std::pair<const OptionDef*, std::optional<std::string>>> named;
    Match match = *tokens[index].match;
    // Switches take no value: what is attached to a short one is the next switch of a cluster.
    while (!takesValue(*match.option) && match.attached) {
        const std::string rest = *match.attached;
        const OptionDef* next = nullptr;
        // Only the attached form can be a cluster, and its rest is never empty, so front() is
        // valid. The rest of "--wine=" is empty, but that form goes straight to the error.
        if (match.form == Match::Form::attached) {
            next = findExact(std::string("-") + rest.front());
        }
        if (next == nullptr) {
            throw UsageError("argument " + displayName(*match.option) +
                             ": ignored explicit argument " + quoted(rest));
        }
        named.emplace_back(match.option, std::nullopt);
        match = Match{next, std::string("-") + rest.front(), Match::Form::attached,
                      rest.size() > 1 ? std::optional(rest.substr(1)) : std::nullopt};
    }
    if (!takesValue(*match.option)) {
        named.emplace_back(match.option, std::nullopt);
    } else if (match.attached) {
        named.emplace_back(match.option, match.attached);
    } else {
        // The next argument is the value when it reads as one, or when it holds a blank and
        // names an option only by a short option with its value attached: "--game-options
        // '-nointro -64bit'" is not "-n".
        const std::size_t next = index + 1;
        // The bounds test must come first, as the option may be the last argument. "-g -w" is
        // refused because "-w" names an option; "-g=-w" passes the same text as a value.
        const bool isValue =
            next < arguments.size() &&
            (tokens[next].kind == Token::Kind::positional ||
             (tokens[next].kind == Token::Kind::option &&
              tokens[next].match->form == Match::Form::attached &&
              arguments[next].find(' ') != std::string::npos));
        if (!isValue) {
            throw UsageError("argument " + displayName(*match.option) +
                             ": expected one argument");
        }
        // Steps onto the value so that the loop in parse does not read it again as a positional.
        index = next;
        named.emplace_back(match.option, arguments[next]);
    }
    // Applied from left to right: "-vh" still counts the "-v" before the help ends the parse.
    for (const auto& [option, value] : named) {
        if (option->kind == OptionDef::Kind::help) {
            return false;
        }
        if (value) {
            storeValue(*option, *value, args);
        } else {
            option->set(args);
        }
    }
    return true;
}

// Unlike an option's choices, an empty list here allows nothing, so a positional must list its
// values.
void ArgParser::applyPositional(const PositionalDef& positional, const std::string& value,
                                Args& args) const {
    bool allowed = false;
    std::vector<std::string> shown;
    for (const auto& [name, help] : positional.choices) {
        allowed = allowed || name == value;
        shown.push_back(quoted(name));
    }
    if (!allowed) {
        throw UsageError("argument " + positional.name + ": invalid choice: " + quoted(value) +
                         " (choose from " + join(shown, ", ") + ")");
    }
    positional.store(args, value);
}

bool ArgParser::parse(const std::vector<std::string>& arguments, Args& args) const {
    // All arguments are classified before the first one is applied.
    const std::vector<Token> tokens = tokenize(arguments);
    std::size_t positionalsTaken = 0;
    std::vector<std::string> unrecognized;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        switch (tokens[i].kind) {
        case Token::Kind::endOfOptions:
            break;
        case Token::Kind::positional:
            // Positionals are filled in table order, wherever options stand between them; any
            // beyond the table are unrecognized.
            if (positionalsTaken < positionals_.size()) {
                applyPositional(positionals_[positionalsTaken++], arguments[i], args);
            } else {
                unrecognized.push_back(arguments[i]);
            }
            break;
        case Token::Kind::unknownOption:
            unrecognized.push_back(arguments[i]);
            break;
        case Token::Kind::option:
            // i is passed by reference and may come back one further. Leaving on false also skips
            // the report below, so "--bogus --help" still gives the help.
            if (!applyOption(arguments, tokens, i, args)) {
                return false;
            }
            break;
        }
    }
    // Reported after the walk so that one message names them all; the recognized arguments are
    // already in args by then.
    if (!unrecognized.empty()) {
        throw UsageError("unrecognized arguments: " + join(unrecognized, " "));
    }
    return true;
}

// Shows each option by its first flag only and breaks lines between items, never inside "[-g
// DIR]".
std::string ArgParser::usage() const {
    std::vector<std::string> items;
    for (const auto& option : options_) {
        const std::string& flag = option.flags.front();
        items.push_back("[" + (takesValue(option) ? flag + " " + metavarOf(option) : flag) + "]");
    }
    for (const auto& positional : positionals_) {
        items.push_back("[" + positional.name + "]");
    }
    const std::string head = "usage: " + prog_ + " ";
    const std::string indent(head.size(), ' ');
    std::string text = head;
    std::size_t column = head.size();
    bool first = true;
    for (const auto& item : items) {
        // From column 70, an item of 8 characters still fits (70 + 1 + 8 = 79) and one of 9 moves
        // on. An item that starts a line is placed whatever its length.
        if (!first && column + 1 + item.size() > lineWidth) {
            text += "\n" + indent;
            column = indent.size();
            first = true;
        }
        if (!first) {
            text += " ";
            ++column;
        }
        text += item;
        column += item.size();
        first = false;
    }
    return text + "\n";
}

std::string ArgParser::help() const {
    std::string text = usage() + "\n" + description_ + "\n\noptions:\n";
    for (const auto& option : options_) {
        const std::string head = "  " + invocation(option);
        const auto lines = wrap(option.help, lineWidth - helpColumn);
        // "  -w, --wine" has 12 characters and is padded with 12 blanks. "  -g DIR, --gamedir DIR"
        // has 23, one too many, so its help starts on the next line.
        if (head.size() + 2 <= helpColumn) {
            text += head + std::string(helpColumn - head.size(), ' ');
        } else {
            text += head + "\n" + std::string(helpColumn, ' ');
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += (i == 0 ? "" : std::string(helpColumn, ' ')) + lines[i] + "\n";
        }
        // Without help text the loop wrote no line end, so it is added here.
        if (lines.empty()) {
            text += "\n";
        }
    }
    for (const auto& positional : positionals_) {
        text += "\n" + positional.name + ":\n  " + positional.description;
        for (const auto& [name, help] : positional.choices) {
            std::string padded = name;
            // nameWidth is a minimum. Without this test, resize would cut a longer name short.
            if (padded.size() < static_cast<std::size_t>(positional.nameWidth)) {
                padded.resize(static_cast<std::size_t>(positional.nameWidth), ' ');
            }
            text += "\n    " + padded + " : " + help;
        }
        text += "\n";
    }
    // The epilog is neither wrapped nor ended with a line break, so it has to bring its own.
    if (!epilog_.empty()) {
        text += "\n" + epilog_;
    }
    return text;
}

} // namespace hn::cli
