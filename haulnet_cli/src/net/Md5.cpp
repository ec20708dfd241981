/*
 * Computes MD5 digests with OpenSSL, piece by piece through Md5 or over a whole file through
 * check_hash. An Md5 is started on construction, fed by update, and started afresh by hexDigest,
 * so one object can make several digests in turn. OpenSSL and file errors are thrown, which leaves
 * a false from check_hash to mean that the contents differ.
 */
#include "net/Md5.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace hn::cli {

struct Md5::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

namespace {

// Also catches a context that could not be allocated, as Context stores the pointer unchecked.
void startDigest(EVP_MD_CTX* ctx) {
    if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("OpenSSL could not start an MD5 digest");
    }
}

// Closes the descriptor on every way out of check_hash.
struct ClosingDescriptor {
    int fd;
    ~ClosingDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

Md5::Md5() : context_(std::make_unique<Context>()) {
    startDigest(context_->ctx);
}

// Defaulted here because Context is a complete type only in this file.
Md5::~Md5() = default;

void Md5::update(const void* data, std::size_t size) {
    if (size > 0 && EVP_DigestUpdate(context_->ctx, data, size) != 1) {
        throw std::runtime_error("OpenSSL could not update an MD5 digest");
    }
}

std::string Md5::hexDigest() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->ctx, digest.data(), &length) != 1) {
        throw std::runtime_error("OpenSSL could not finish an MD5 digest");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    // Each byte gives two digits, high half first: 0xa7 becomes "a7". The 16 bytes of an MD5 make
    // 32 digits.
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(digits[digest[i] >> 4]);
        text.push_back(digits[digest[i] & 0x0f]);
    }
    // A finished context takes no more data until it is started again.
    startDigest(context_->ctx);
    return text;
}

bool check_hash(const std::filesystem::path& path, std::string_view expected) {
    ClosingDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // 4096 digest blocks per read: large enough that system calls cost nothing next to hashing.
    std::vector<char> buffer(4096 * Md5::blockSize);
    Md5 md5;
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
        if (got < 0) {
            // A signal interrupted the read before any byte came, so it is simply tried again.
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category());
        }
        if (got == 0) {
            break;
        }
        md5.update(buffer.data(), static_cast<std::size_t>(got));
    }
    // The comparison is exact and hexDigest writes lower case, so expected must be lower case to
    // match.
    return md5.hexDigest() == expected;
}

// Checks the form only: exactly 32 hexadecimal digits, in either case.
bool isMd5Text(std::string_view text) {
    if (text.size() != 32) {
        return false;
    }
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

} // namespace hn::cli
