/*
 * Checks the key pair against itself and against a second one, and the Base64 helpers against
 * fixed vectors and malformed text.
 */
#include "kit/Ed25519KeyPair.h"

#include "kit/Base64.h"

#include <gtest/gtest.h>

namespace hn::testkit {
namespace {

TEST(Ed25519KeyPairTest, SignatureVerifiesOnlyForTheSignedDataAndKey) {
    const Ed25519KeyPair key = Ed25519KeyPair::generate();
    const Ed25519KeyPair other = Ed25519KeyPair::generate();
    // The explicit length of 26 keeps the NUL inside the data: 18 characters, the NUL and 7 more.
    // Without it the string would end at the NUL.
    const std::string archive = std::string("haulnet-cli.tar.gz\0payload", 26);
    const std::string signature = key.sign(archive);

    EXPECT_EQ(key.publicKey().size(), 32u);
    EXPECT_EQ(signature.size(), 64u);
    EXPECT_EQ(base64Decode(key.publicKeyBase64()), key.publicKey());
    EXPECT_EQ(base64Decode(key.signBase64(archive)), signature); // Ed25519 is deterministic
    EXPECT_NE(key.publicKeyPem().find("BEGIN PUBLIC KEY"), std::string::npos);
    EXPECT_NE(key.privateKeyPem().find("BEGIN PRIVATE KEY"), std::string::npos);

    EXPECT_TRUE(Ed25519KeyPair::verify(key.publicKey(), archive, signature));
    EXPECT_FALSE(Ed25519KeyPair::verify(other.publicKey(), archive, signature));
    EXPECT_FALSE(Ed25519KeyPair::verify(key.publicKey(), archive + "x", signature));
    // Dropping the first byte leaves 63, so this covers a signature of the wrong length.
    EXPECT_FALSE(Ed25519KeyPair::verify(key.publicKey(), archive, signature.substr(1)));
}

TEST(Base64Test, KnownVectorsAndRefusals) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff", 2), "AP8="},
    };
    for (const auto& [data, text] : vectors) {
        EXPECT_EQ(base64Encode(data), text);
        EXPECT_EQ(base64Decode(text), data);
    }
    // "Zg" and "Zm9v\n" fail on their lengths, 2 and 5, before OpenSSL sees them; "Z!==" has a
    // valid length and is refused for its character.
    for (const char* bad : {"Zg", "Z!==", "Zm9v\n"}) {
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
    }
}

} // namespace
} // namespace hn::testkit
