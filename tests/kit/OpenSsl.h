#pragma once

// Small owning wrappers for the OpenSSL objects the kit uses, and the error text of the thread's
// OpenSSL error queue. Internal to the kit: the public headers keep OpenSSL out.

#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <string>

namespace hn::testkit::openssl {

struct Deleter {
    void operator()(BIO* p) const { BIO_free_all(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
    void operator()(SSL* p) const { SSL_free(p); }
};

using Bio = std::unique_ptr<BIO, Deleter>;
using Key = std::unique_ptr<EVP_PKEY, Deleter>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter>;
using Certificate = std::unique_ptr<X509, Deleter>;
using Context = std::unique_ptr<SSL_CTX, Deleter>;
using Connection = std::unique_ptr<SSL, Deleter>;

// Drains the thread's error queue into one line, so a failure says what OpenSSL objected to.
std::string errorText();

// Throws std::runtime_error("<what>: <OpenSSL errors>") when `ok` is false.
void check(bool ok, const char* what);

std::string toPem(X509* certificate);
std::string toPem(EVP_PKEY* privateKey);
// The public half of `key` as SubjectPublicKeyInfo ("PUBLIC KEY").
std::string publicKeyToPem(EVP_PKEY* key);
Certificate certificateFromPem(const std::string& pem);
Key privateKeyFromPem(const std::string& pem);

} // namespace hn::testkit::openssl
