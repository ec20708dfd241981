#pragma once

#include <string>
#include <string_view>

namespace hn::testkit {

// A fresh Ed25519 key pair for signing test data, such as a self-update archive that the code
// under test must verify against a public key it was configured with.
class Ed25519KeyPair {
public:
    static Ed25519KeyPair generate();

    std::string publicKey() const { return m_public; } // 32 raw bytes
    std::string publicKeyBase64() const;
    std::string publicKeyPem() const;  // SubjectPublicKeyInfo, "PUBLIC KEY"
    std::string privateKeyPem() const; // PKCS#8, "PRIVATE KEY"

    std::string sign(std::string_view data) const; // 64 raw bytes
    std::string signBase64(std::string_view data) const;

    static bool verify(std::string_view publicKey, std::string_view data,
                       std::string_view signature);

private:
    Ed25519KeyPair(std::string privateKey, std::string publicKey);

    std::string m_private; // the 32-byte seed
    std::string m_public;
};

} // namespace hn::testkit
