/*
 * Decodes the key and the signature, maps the archive and lets OpenSSL verify it in one call. Each
 * failure on the way throws, so returning normally is the only sign of a valid signature.
 */
#include "platform/update/UpdateSignature.h"

#include <QByteArray>
#include <QFile>
#include <memory>
#include <openssl/evp.h>

namespace hn {
namespace {

[[noreturn]] void fail(const QString& why) {
    throw UpdateSignature::Error(why.toStdString());
}

// Exact sizes are required because the decoded bytes go to OpenSSL raw: a 32-byte key is 44 Base64
// characters including one "=", a 64-byte signature 88 including two. Characters outside Latin-1
// become "?", which strict decoding rejects.
QByteArray strictBase64(const QString& text, qsizetype size, const char* what) {
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        fail(QStringLiteral("The %1 is not %2 bytes of Base64; the update cannot be checked.")
                 .arg(QLatin1String(what))
                 .arg(size));
    return decoded.decoded;
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

void UpdateSignature::verifyFile(const QString& path, const QString& publicKeyBase64,
                                 const QString& signatureBase64) {
    const QByteArray key = strictBase64(publicKeyBase64, 32, "update key in Info.plist");
    const QByteArray signature = strictBase64(signatureBase64, 64, "signature in the feed");

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The downloaded update %1 cannot be read: %2.")
                 .arg(path, file.errorString()));
    // Ed25519 signs the message whole, so the archive is mapped rather than read in pieces.
    const qint64 size = file.size();
    // An empty file cannot be mapped, so it gets a non-null pointer with length 0 and is judged by
    // its signature like any other. The mapping lasts as long as `file`, which must therefore
    // outlive the verification.
    const uchar* data = size > 0 ? file.map(0, size) : reinterpret_cast<const uchar*>("");
    if (!data)
        fail(QStringLiteral("The downloaded update %1 cannot be mapped: %2.")
                 .arg(path, file.errorString()));

    std::unique_ptr<EVP_PKEY, KeyFree> publicKey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
        static_cast<size_t>(key.size())));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Ed25519 hashes internally, so the digest argument must stay null.
    if (!publicKey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        fail(QStringLiteral("The update key in Info.plist is not a usable Ed25519 key."));
    const int verdict = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
        static_cast<size_t>(signature.size()), data, static_cast<size_t>(size));
    // Only 1 means valid; 0 is a mismatch and other values are errors, so testing for non-zero
    // would accept failures.
    if (verdict != 1)
        fail(QStringLiteral("The downloaded update does not carry the publisher's signature; it "
                            "was not installed. Try again later or download the launcher anew."));
}

} // namespace hn
