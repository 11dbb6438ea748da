#pragma once
// A byte buffer that grows with realloc. The C library moves a large block by remapping its
// pages instead of copying them, and the pages are not filled first: a transaction that
// appends a million records otherwise spent much of its time copying and zeroing its own
// buffer as a vector doubled it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace wz::store {

class GrowableBytes {
public:
    GrowableBytes() = default;
    ~GrowableBytes() { std::free(data_); }
    GrowableBytes(const GrowableBytes&) = delete;
    GrowableBytes& operator=(const GrowableBytes&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void append(const uint8_t* bytes, size_t n) {
        if (size_ + n > capacity_) grow(size_ + n);
        std::memcpy(data_ + size_, bytes, n);
        size_ += n;
    }
    // Only ever shrinks here: the bytes kept stay as they were.
    void truncate(size_t n) {
        if (n < size_) size_ = n;
    }
    // Empties the buffer and gives its memory back.
    void release() {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    void grow(size_t need) {
        size_t cap = capacity_ < 4096 ? 4096 : capacity_;
        while (cap < need) cap *= 2;
        void* p = std::realloc(data_, cap);
        if (!p) throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(p);
        capacity_ = cap;
    }

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace wz::store
