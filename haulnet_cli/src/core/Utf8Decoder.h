#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hn::cli {

// One step of reading UTF-8 at a position: a code point and its length in bytes, a sequence
// cut off by the end of the text, or a byte that starts no valid sequence (overlong forms,
// surrogates and points beyond Unicode included).
struct Utf8Step {
    enum class Kind { point, incomplete, invalid };
    Kind kind = Kind::invalid;
    char32_t point = 0;
    std::size_t length = 1;
};
Utf8Step readUtf8(std::string_view text, std::size_t at);

// Decodes a byte stream that arrives in pieces: a sequence split between pieces is completed
// by the next one, and every invalid byte is dropped.
class Utf8Decoder {
public:
    std::u32string decode(std::string_view piece);

private:
    std::string pending_;
};

} // namespace hn::cli
