/*
 * Turns Steam's text key-value format into a tree of KeyValues nodes. A Reader cuts the text into
 * words and braces, readBlock pairs a key with the word or block after it and calls itself for
 * nested blocks, and KeyValues::parse wraps the outermost level in one block node. One Reader, and
 * so one position in the text, serves all levels: an inner call stops just past its closing brace,
 * where its caller goes on. A failure at any depth fails the whole parse.
 */
#include "steam/KeyValues.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <utility>

namespace hn::cli {
namespace {

// Steam writes a few levels; a deeper text is malformed, not a reason to exhaust the stack.
constexpr int maxDepth = 64;

// Keeps only a view, so the text given to parse must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    enum class Token { word, open, close, end, bad };

    Token next(std::string& word) {
        skipBlanksAndComments();
        if (at_ >= text_.size()) {
            return Token::end;
        }
        const char c = text_[at_];
        if (c == '{' || c == '}') {
            ++at_;
            return c == '{' ? Token::open : Token::close;
        }
        word.clear();
        if (c == '"') {
            return quoted(word);
        }
        // A bare word starts on none of the stop characters, so it takes at least one and the
        // position moves on. "//" inside it does not end it: a//b is one word.
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
               text_[at_] != '{' && text_[at_] != '}' && text_[at_] != '"') {
            word += text_[at_++];
        }
        return Token::word;
    }

private:
    void skipBlanksAndComments() {
        while (at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                while (at_ < text_.size() && text_[at_] != '\n') {
                    ++at_;
                }
            } else {
                return;
            }
        }
    }

    Token quoted(std::string& word) {
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return Token::word;
            }
            // An unknown escape yields the character itself, so \q becomes q. A backslash as the
            // very last character is kept, and the missing quote then gives bad.
            if (c == '\\' && at_ < text_.size()) {
                const char escaped = text_[at_++];
                word += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                continue;
            }
            word += c;
        }
        return Token::bad;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool readBlock(Reader& reader, KeyValues::Nodes& block, int depth, bool top) {
    if (depth > maxDepth) {
        return false;
    }
    std::unordered_set<std::string> keys;
    const auto add = [&](const std::string& key, KeyValues node) {
        // A repeated key's block has been read in full by now; dropping it here still leaves the
        // reader past it.
        if (keys.insert(key).second) {
            block.push_back(KeyValues::Node{key, std::move(node)});
        }
    };
    std::string key;
    std::string word;
    for (;;) {
        const Reader::Token token = reader.next(key);
        if (token == Reader::Token::end) {
            // The end of the text is right only at the top level, a closing brace only below it.
            return top;
        }
        if (token == Reader::Token::close) {
            return !top;
        }
        if (token != Reader::Token::word) {
            return false;
        }
        const Reader::Token value = reader.next(word);
        if (value == Reader::Token::word) {
            add(key, KeyValues{false, word, {}});
        } else if (value == Reader::Token::open) {
            KeyValues::Nodes inner;
            if (!readBlock(reader, inner, depth + 1, false)) {
                return false;
            }
            add(key, KeyValues{true, {}, std::move(inner)});
        } else {
            return false;
        }
    }
}

} // namespace

const KeyValues* KeyValues::child(const std::string& key) const {
    const auto* nodes = block();
    if (nodes == nullptr) {
        return nullptr;
    }
    const auto found = std::find_if(nodes->begin(), nodes->end(),
                                    [&key](const auto& node) { return node.key == key; });
    return found == nodes->end() ? nullptr : &found->value;
}

std::optional<KeyValues> KeyValues::parse(std::string_view text) {
    // Editors and some of Steam's tools write one; Steam itself reads past it.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
        text.remove_prefix(byteOrderMark.size());
    }
    Reader reader(text);
    KeyValues::Nodes top;
    if (!readBlock(reader, top, 0, true)) {
        return std::nullopt;
    }
    return KeyValues{true, {}, std::move(top)};
}

} // namespace hn::cli
