/*
 * Converts between raw bytes and padded Base64 text with OpenSSL's one-shot block functions,
 * sizing the buffers and trimming the padding bytes itself.
 */
#include "kit/Base64.h"

#include <openssl/evp.h>
#include <vector>

namespace hn::testkit {

std::string base64Encode(std::string_view data) {
    // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
    // appends: 4 bytes of data give 8 + 1.
    std::vector<unsigned char> out(4 * ((data.size() + 2) / 3) + 1);
    const int length =
        EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> out(3 * text.size() / 4 + 1);
    const int length =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes; drop them.
    std::size_t size = static_cast<std::size_t>(length);
    // "Zg==" decodes to 3 bytes and loses 2, leaving 1. The size check keeps the unsigned count
    // from wrapping.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) {
        --size;
    }
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

} // namespace hn::testkit
