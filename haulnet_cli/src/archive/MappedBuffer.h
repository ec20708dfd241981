#pragma once

#include <cstddef>
#include <string_view>

namespace hn::cli {

// A large growable byte buffer in anonymous memory, handed out in huge pages where the system
// allows: an inflated archive of hundreds of megabytes then costs a few hundred page faults
// instead of some fifty thousand, and its bytes are not zeroed first.
class MappedBuffer {
public:
    MappedBuffer() = default;
    ~MappedBuffer();
    MappedBuffer(MappedBuffer&& other) noexcept;
    MappedBuffer& operator=(MappedBuffer&& other) noexcept;
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    // Room for at least `bytes` more after what is used; throws std::bad_alloc.
    void reserveMore(std::size_t bytes);
    // The free room after what is used, and marking part of it used.
    char* tail() { return data_ + size_; }
    std::size_t room() const { return capacity_ - size_; }
    void grow(std::size_t bytes) { size_ += bytes; }
    void append(const void* bytes, std::size_t count);

    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace hn::cli
