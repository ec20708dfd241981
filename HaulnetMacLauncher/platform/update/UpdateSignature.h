#pragma once

#include <QString>
#include <stdexcept>

namespace hn {

// The Ed25519 check of a downloaded archive against the public key of the running bundle.
namespace UpdateSignature {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws Error unless `signatureBase64` (64 bytes once decoded) is a valid Ed25519 signature
// of the whole file at `path` under `publicKeyBase64` (32 bytes once decoded). Both texts are
// strict Base64, as the feed and Info.plist carry them.
void verifyFile(const QString& path, const QString& publicKeyBase64,
                const QString& signatureBase64);

} // namespace UpdateSignature
} // namespace hn
