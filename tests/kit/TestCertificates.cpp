/*
 * Builds a self-signed authority and a server certificate signed by it, and returns them with the
 * server's key as PEM text. Both certificates take the same path: a new key, the common fields,
 * the issuer name, the extensions and last the signature, which covers all the rest. The
 * authority's key signs both and is then dropped, so no further certificate can be issued from a
 * finished set.
 */
#include "kit/TestCertificates.h"

#include "kit/OpenSsl.h"

#include <openssl/bn.h>
#include <openssl/x509v3.h>

namespace hn::testkit {

namespace {

using namespace openssl;

constexpr long kDay = 24 * 60 * 60;

Key newKey() {
    // P-256: generated in microseconds, accepted by OpenSSL, libcurl and Qt alike.
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EVP_EC_gen");
    return key;
}

void addExtension(X509* subject, X509* issuer, int nid, const char* value) {
    // The context names both certificates, from which OpenSSL works out values such as "hash" and
    // "keyid:always".
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
    X509_EXTENSION* extension =
        X509V3_EXT_nconf_nid(nullptr, &context, nid, const_cast<char*>(value));
    check(extension != nullptr, "X509V3_EXT_nconf_nid");
    const bool added = X509_add_ext(subject, extension, -1) == 1;
    // X509_add_ext() stores a copy, so this one is freed whether or not the call succeeded, and
    // before check() can throw.
    X509_EXTENSION_free(extension);
    check(added, "X509_add_ext");
}

Certificate newCertificate(EVP_PKEY* key, const char* commonName) {
    Certificate certificate(X509_new());
    check(certificate != nullptr, "X509_new");
    X509* x = certificate.get();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    check(X509_set_version(x, 2) == 1, "X509_set_version");

    // Random serials: a client that caches certificates must never see two different ones
    // with the same issuer and serial across test runs.
    BIGNUM* serial = BN_new();
    // At most 63 bits keeps the serial within eight bytes as a positive DER integer.
    check(serial != nullptr && BN_rand(serial, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1,
          "BN_rand");
    const bool serialSet = BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(x)) != nullptr;
    BN_free(serial);
    check(serialSet, "BN_to_ASN1_INTEGER");

    // Backdated by a day, so a client whose clock runs a little behind still accepts it.
    check(X509_gmtime_adj(X509_getm_notBefore(x), -kDay) != nullptr, "notBefore");
    // Counted from now, not from notBefore: 30 * 86400 = 2592000 seconds ahead.
    check(X509_gmtime_adj(X509_getm_notAfter(x), 30 * kDay) != nullptr, "notAfter");
    check(X509_set_pubkey(x, key) == 1, "X509_set_pubkey");
    X509_NAME* name = X509_get_subject_name(x);
    check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("Haulnet tests"), -1,
                                     -1, 0) == 1 &&
              X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                         reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                         0) == 1,
          "X509_NAME_add_entry_by_txt");
    return certificate;
}

void sign(X509* certificate, EVP_PKEY* issuerKey) {
    // X509_sign() returns the signature's size on success, not 1, hence the comparison with zero.
    check(X509_sign(certificate, issuerKey, EVP_sha256()) > 0, "X509_sign");
}

} // namespace

TestCertificates TestCertificates::make() {
    Key caKey = newKey();
    Certificate ca = newCertificate(caKey.get(), "Haulnet Test CA");
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must come before the authority key identifier, which for this self-signed certificate is
    // copied from the subject key identifier added here.
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    addExtension(ca.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    sign(ca.get(), caKey.get());

    Key serverKey = newKey();
    Certificate server = newCertificate(serverKey.get(), "127.0.0.1");
    // Clients find the issuer by name, so this must equal the authority's subject.
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    // The address needs an IP entry of its own, since clients don't match a literal address
    // against DNS entries.
    addExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(server.get(), ca.get(), NID_subject_key_identifier, "hash");
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    sign(server.get(), caKey.get());

    return {toPem(ca.get()), toPem(server.get()), toPem(serverKey.get())};
}

const TestCertificates& TestCertificates::shared() {
    // Made on the first call, and by one thread only even if several arrive together. If make()
    // throws, the next call tries again.
    static const TestCertificates certificates = make();
    return certificates;
}

} // namespace hn::testkit
