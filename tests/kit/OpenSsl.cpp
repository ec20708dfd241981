/*
 * Converts certificates and keys between OpenSSL objects and PEM text by way of memory BIOs, and
 * turns failed OpenSSL calls into exceptions. Each conversion passes its results through check(),
 * which adds the text from errorText(); that empties the thread's queue, so an error is reported
 * once.
 */
#include "kit/OpenSsl.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <stdexcept>

namespace hn::testkit::openssl {

std::string errorText() {
    std::string text;
    // ERR_get_error() removes the oldest entry and returns 0 once the queue is empty, which ends
    // the loop.
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) {
            text += "; ";
        }
        text += buffer;
    }
    return text.empty() ? "no OpenSSL error recorded" : text;
}

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string(what) + ": " + errorText());
    }
}

namespace {

std::string bioText(BIO* bio) {
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, so the bytes are copied out before the caller's
    // Bio frees it.
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

Bio memoryBio() {
    Bio bio(BIO_new(BIO_s_mem()));
    check(bio != nullptr, "BIO_new");
    return bio;
}

Bio readBio(const std::string& text) {
    // The BIO reads the string's bytes in place, so `text` must outlive it.
    Bio bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    check(bio != nullptr, "BIO_new_mem_buf");
    return bio;
}

} // namespace

std::string toPem(X509* certificate) {
    Bio bio = memoryBio();
    check(PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM_write_bio_X509");
    return bioText(bio.get());
}

std::string toPem(EVP_PKEY* privateKey) {
    Bio bio = memoryBio();
    // The null cipher and passphrase arguments leave the key unencrypted in the PEM text.
    check(PEM_write_bio_PrivateKey(bio.get(), privateKey, nullptr, nullptr, 0, nullptr, nullptr) ==
              1,
          "PEM_write_bio_PrivateKey");
    return bioText(bio.get());
}

std::string publicKeyToPem(EVP_PKEY* key) {
    Bio bio = memoryBio();
    check(PEM_write_bio_PUBKEY(bio.get(), key) == 1, "PEM_write_bio_PUBKEY");
    return bioText(bio.get());
}

Certificate certificateFromPem(const std::string& pem) {
    Bio bio = readBio(pem);
    Certificate certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(certificate != nullptr, "PEM_read_bio_X509");
    return certificate;
}

Key privateKeyFromPem(const std::string& pem) {
    Bio bio = readBio(pem);
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check(key != nullptr, "PEM_read_bio_PrivateKey");
    return key;
}

} // namespace hn::testkit::openssl
