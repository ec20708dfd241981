#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hn::testkit {

// Standard Base64 (RFC 4648, "+/" alphabet, "=" padding), no line breaks.
std::string base64Encode(std::string_view data);
// None for text that is not padded Base64 of that alphabet.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace hn::testkit
