#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hn::cli {

// A node of Steam's text key-value format: a text or a block of named nodes, in the order the
// file lists them (which of two users both marked most recent counts is decided by that order).
// A key repeated in one block keeps its first value, the way Steam reads its own files.
struct KeyValues {
    // A named node. Not a std::pair: a pair of a type that is still being defined is not
    // allowed (clang's library checks it), a vector of one is.
    struct Node;
    using Nodes = std::vector<Node>;

    bool isBlock = false;
    std::string word; // a text's value
    Nodes children;   // a block's nodes

    const KeyValues* child(const std::string& key) const;
    const std::string* text() const { return isBlock ? nullptr : &word; }
    const Nodes* block() const { return isBlock ? &children : nullptr; }

    // The whole document as one block: quoted or bare words, "{" and "}", "//" comments and
    // the escapes \\, \", \n and \t in quoted words; a UTF-8 byte order mark at the start is
    // skipped. Nothing for a malformed text.
    static std::optional<KeyValues> parse(std::string_view text);
};

struct KeyValues::Node {
    std::string key;
    KeyValues value;
};

} // namespace hn::cli
