/*
 * Turns Base64 text into raw bytes and checks Ed25519 signatures with OpenSSL's EVP functions. The
 * two functions share no state: the verifier takes raw bytes, so Base64 keys and signatures must
 * be decoded first. Malformed input gives an empty optional or false.
 */
#include "selfupdate/ReleaseSignature.h"

#include <cctype>
#include <memory>
#include <openssl/evp.h>

namespace hn::cli {

std::optional<std::string> decodeBase64(std::string_view text) {
    std::string compact;
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            compact += c;
        }
    }
    if (compact.empty() || compact.size() % 4 != 0) {
        return std::nullopt;
    }
    // Four characters give three bytes: an 88-character signature gets 66 bytes here and ends at
    // 64 once its two padding signs are taken off.
    std::string decoded(compact.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                       reinterpret_cast<const unsigned char*>(compact.data()),
                                       static_cast<int>(compact.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    while (padding < 2 && compact[compact.size() - 1 - padding] == '=') {
        ++padding;
    }
    decoded.resize(static_cast<std::size_t>(length) - padding);
    return decoded;
}

bool verifyEd25519(std::string_view publicKey, std::string_view data, std::string_view signature) {
    if (publicKey.size() != 32 || signature.size() != 64) {
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.data()),
                                    publicKey.size()),
        &EVP_PKEY_free);
    if (!key) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest type must stay null and the data goes in by one
    // call, not in updates.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Only 1 means a match; errors can be negative, which a plain truth test would accept.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

} // namespace hn::cli
