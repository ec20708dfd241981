/*
 * Creates Ed25519 key pairs and signs and verifies data with them through OpenSSL. A pair holds
 * plain 32-byte strings rather than an OpenSSL handle, so it has no handle to share or free;
 * signing and the PEM exports rebuild a key object from the seed for the length of one call.
 * Failures while generating or signing go to openssl::check, while verification answers with a
 * plain false.
 */
#include "kit/Ed25519KeyPair.h"

#include "kit/Base64.h"
#include "kit/OpenSsl.h"

namespace hn::testkit {

namespace {

const unsigned char* bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Rebuilds the whole key pair from the 32-byte seed, since in Ed25519 the public half follows from
// it.
openssl::Key privateKey(const std::string& seed) {
    openssl::Key key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(seed), seed.size()));
    openssl::check(key != nullptr, "EVP_PKEY_new_raw_private_key");
    return key;
}

std::string rawKey(EVP_PKEY* key, bool isPrivate) {
    std::string raw(32, '\0');
    std::size_t length = raw.size();
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    const int ok = isPrivate ? EVP_PKEY_get_raw_private_key(key, out, &length)
                             : EVP_PKEY_get_raw_public_key(key, out, &length);
    // OpenSSL sets length to the bytes it wrote, so a key of another size is caught here instead
    // of being returned padded with zeros.
    openssl::check(ok == 1 && length == raw.size(), "EVP_PKEY_get_raw_key");
    return raw;
}

} // namespace

Ed25519KeyPair::Ed25519KeyPair(std::string privateKey, std::string publicKey)
    : m_private(std::move(privateKey)), m_public(std::move(publicKey)) {}

Ed25519KeyPair Ed25519KeyPair::generate() {
    openssl::Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    openssl::check(key != nullptr, "EVP_PKEY_Q_keygen(ED25519)");
    return Ed25519KeyPair(rawKey(key.get(), true), rawKey(key.get(), false));
}

std::string Ed25519KeyPair::publicKeyBase64() const {
    return base64Encode(m_public);
}

std::string Ed25519KeyPair::publicKeyPem() const {
    return openssl::publicKeyToPem(privateKey(m_private).get());
}

std::string Ed25519KeyPair::privateKeyPem() const {
    return openssl::toPem(privateKey(m_private).get());
}

std::string Ed25519KeyPair::sign(std::string_view data) const {
    const openssl::Key key = privateKey(m_private);
    openssl::DigestContext context(EVP_MD_CTX_new());
    openssl::check(context != nullptr &&
                       EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1,
                   "EVP_DigestSignInit");
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    openssl::check(EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
                                  &length, bytes(data), data.size()) == 1,
                   "EVP_DigestSign");
    signature.resize(length);
    return signature;
}

std::string Ed25519KeyPair::signBase64(std::string_view data) const {
    return base64Encode(sign(data));
}

// A public key of the wrong length gives a null key and so false, like a signature that does not
// match.
bool Ed25519KeyPair::verify(std::string_view publicKey, std::string_view data,
                            std::string_view signature) {
    openssl::Key key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), publicKey.size()));
    openssl::DigestContext context(EVP_MD_CTX_new());
    const bool ok =
        key != nullptr && context != nullptr &&
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), bytes(signature), signature.size(), bytes(data),
                         data.size()) == 1;
    // A failed verification leaves entries in the thread's OpenSSL error queue, where a later,
    // unrelated error report could pick them up.
    ERR_clear_error();
    return ok;
}

} // namespace hn::testkit
