/*
 * Keeps a growing run of bytes in one private anonymous mapping with a single owner, which a move
 * hands on. Bytes enter through append, or a caller calls reserveMore, writes at tail() and
 * reports the amount with grow. Growing may move the mapping, so pointers and views taken earlier
 * must not be used after reserveMore.
 */
#include "archive/MappedBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace hn::cli {
namespace {

constexpr std::size_t hugePage = 2u << 20;

std::size_t roundedUp(std::size_t bytes) {
    // One byte becomes 2097152, and 0 stays 0.
    return (bytes + hugePage - 1) / hugePage * hugePage;
}

} // namespace

MappedBuffer::~MappedBuffer() {
    if (data_ != nullptr) {
        ::munmap(data_, capacity_);
    }
}

MappedBuffer::MappedBuffer(MappedBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

MappedBuffer& MappedBuffer::operator=(MappedBuffer&& other) noexcept {
    if (this != &other) {
        if (data_ != nullptr) {
            ::munmap(data_, capacity_);
        }
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void MappedBuffer::reserveMore(std::size_t bytes) {
    if (room() >= bytes) {
        return;
    }
    // Doubling keeps moves rare: a full 2 MiB buffer asked for one more byte becomes 4 MiB.
    const std::size_t capacity = roundedUp(std::max(size_ + bytes, capacity_ * 2));
    void* memory = data_ == nullptr
                       ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                       : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    // No member has changed yet, so the old mapping stays owned and usable.
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    ::madvise(memory, capacity, MADV_HUGEPAGE);
    data_ = static_cast<char*>(memory);
    capacity_ = capacity;
}

void MappedBuffer::append(const void* bytes, std::size_t count) {
    reserveMore(count);
    std::memcpy(tail(), bytes, count);
    grow(count);
}

} // namespace hn::cli
