#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace hn::cli {

// An MD5 digest fed piece by piece, so a file is hashed in the same pass that writes it.
class Md5 {
public:
    static constexpr std::size_t blockSize = 64;

    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }

    // The digest as 32 lower-case hexadecimal digits; the state starts over afterwards.
    std::string hexDigest();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// Whether the file's MD5 equals `expected` exactly (upper-case digits never match).
// A file that cannot be read throws std::system_error carrying the system's own wording.
bool check_hash(const std::filesystem::path& path, std::string_view expected);

// Whether `text` is 32 hexadecimal digits, the form of every digest in a file list.
bool isMd5Text(std::string_view text);

} // namespace hn::cli
