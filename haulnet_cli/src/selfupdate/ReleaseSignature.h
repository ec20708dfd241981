#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hn::cli {

// Standard Base64 (white space ignored); nothing when the text is not Base64.
std::optional<std::string> decodeBase64(std::string_view text);

// Whether signature (64 raw bytes) is the Ed25519 signature of data under publicKey (32 raw
// bytes). Malformed keys or signatures verify as false.
bool verifyEd25519(std::string_view publicKey, std::string_view data, std::string_view signature);

} // namespace hn::cli
