#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hn::cli {

// A node of Steam's text key-value format: a text or a block of named nodes. A key repeated in
// one block keeps its first value, the way Steam reads its own files.
struct KeyValues {
    bool isBlock = false;
    std::string word;                          // a text's value
    std::map<std::string, KeyValues> children; // a block's nodes

    const KeyValues* child(const std::string& key) const;
    const std::string* text() const { return isBlock ? nullptr : &word; }
    const std::map<std::string, KeyValues>* block() const { return isBlock ? &children : nullptr; }

    // The whole document as one block: quoted or bare words, "{" and "}", "//" comments and
    // the escapes \\, \", \n and \t in quoted words. Nothing for a malformed text.
    static std::optional<KeyValues> parse(std::string_view text);
};

} // namespace hn::cli
