/*
 * Checks a file against an Ed25519 public key and a signature, both given as Base64 text. One
 * table varies the file, the key and the signature around a single valid combination, so a refused
 * row differs from it in one respect. Success is silent and a refusal is an exception, so each row
 * expects either no throw or UpdateSignature::Error.
 */
#include "platform/update/UpdateSignature.h"

#include "kit/Ed25519KeyPair.h"
#include "kit/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

TEST(UpdateSignature, AcceptsOnlyTheKeysSignatureOfTheWholeFile) {
    testkit::TemporaryDirectory home;
    const std::string content = "the archive's bytes";
    const QString path = QString::fromStdString(home.writeFile("update", content).string());
    // An empty file is a valid input: its signature is made over zero bytes and must verify.
    const QString empty = QString::fromStdString(home.writeFile("empty", "").string());
    const auto key = testkit::Ed25519KeyPair::generate();
    const QString publicKey = QString::fromStdString(key.publicKeyBase64());
    const auto sign = [&](const std::string& data) {
        return QString::fromStdString(key.signBase64(data));
    };
    struct Case {
        const char* name;
        QString file;
        QString key;
        QString signature;
        bool valid;
    };
    // Each kind of damage has its row. The 31-byte key is well-formed Base64, so it is its length
    // that rules it out: an Ed25519 public key has 32 bytes. The line break goes into an otherwise
    // correct signature, which a lenient Base64 decoder would skip and accept. The part signed
    // leaves out the first byte.
    const Case cases[] = {
        {"the key's signature", path, publicKey, sign(content), true},
        {"an empty file signed", empty, publicKey, sign(""), true},
        {"a signature of other bytes", path, publicKey, sign(content + "!"), false},
        {"a signature of a part", path, publicKey, sign(content.substr(1)), false},
        {"another key", path,
         QString::fromStdString(testkit::Ed25519KeyPair::generate().publicKeyBase64()),
         sign(content), false},
        {"a key that is not Base64", path, QStringLiteral("not base64!"), sign(content), false},
        {"a key of 31 bytes", path, QString::fromLatin1(QByteArray(31, 'k').toBase64()),
         sign(content), false},
        {"a signature with a line break", path, publicKey, sign(content).insert(10, u'\n'), false},
        {"no signature", path, publicKey, QString(), false},
        {"a missing file", path + QStringLiteral(".gone"), publicKey, sign(content), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.valid) {
            EXPECT_NO_THROW(UpdateSignature::verifyFile(c.file, c.key, c.signature));
        } else {
            // The exact type matters: a missing file or a malformed key must arrive as this error
            // as well, not as some other exception.
            EXPECT_THROW(UpdateSignature::verifyFile(c.file, c.key, c.signature),
                         UpdateSignature::Error);
        }
    }
}

} // namespace
} // namespace hn
