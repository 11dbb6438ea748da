#pragma once
// A byte buffer that grows with realloc. The C library moves a large block by remapping its
// pages instead of copying them, and the pages are not filled first: a transaction that
// appends a million records otherwise spent much of its time copying and zeroing its own
// buffer as a vector doubled it.
//
// Past a threshold the buffer moves into a mapping of an unnamed temporary file, and the
// pages written before the last window are handed back to the kernel as it grows: they stay
// in the file (and the page cache), not in the process, so an append of any size keeps a
// bounded resident size. The room is reserved in the file first, so a full disk is an error
// here and never a fault on a page later.
#include "core/store/io/temp_files.h"
#include "core/store/store_error.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace wz::store {

class GrowableBytes {
public:
    static constexpr size_t kDefaultSpill = size_t(64) << 20;

    GrowableBytes() = default;
    ~GrowableBytes() { release(); }
    GrowableBytes(const GrowableBytes&) = delete;
    GrowableBytes& operator=(const GrowableBytes&) = delete;

    // Takes effect at the next growth past it (tests set it small).
    void setSpillThreshold(size_t bytes) { spillAt_ = bytes; }
    bool spilled() const { return fd_ >= 0; }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void append(const uint8_t* bytes, size_t n) {
        if (size_ + n > capacity_) grow(size_ + n);
        std::memcpy(data_ + size_, bytes, n);
        size_ += n;
        if (fd_ >= 0 && size_ - handedBack_ > 2 * window()) handBack();
    }
    // Done reading [from, to) for now (a commit that has copied it out): when spilled, its
    // pages go back to the kernel; the bytes stay.
    void doneWith(size_t from, size_t to) {
        if (fd_ < 0) return;
        const size_t page = pageSize();
        from = (from + page - 1) & ~(page - 1);
        to &= ~(page - 1);
        if (to > from) ::madvise(data_ + from, to - from, MADV_DONTNEED);
    }
    // A read of the byte at offset. Reads before the window of the last appends map pages of
    // the file in again; every so many of them those pages go back, so a transaction that
    // reads its own records at random stays within a bounded resident size.
    void noteRead(size_t offset) {
        if (fd_ < 0 || offset >= handedBack_) return;
        if (++readsBehind_ % 4096 == 0) ::madvise(data_, handedBack_, MADV_DONTNEED);
    }
    // Only ever shrinks here: the bytes kept stay as they were.
    void truncate(size_t n) {
        if (n < size_) size_ = n;
        if (handedBack_ > size_) handedBack_ = size_ & ~(pageSize() - 1);
    }
    // Empties the buffer and gives its memory (or its file) back.
    void release() {
        if (fd_ >= 0) {
            ::munmap(data_, capacity_);
            ::close(fd_);
            fd_ = -1;
        } else {
            std::free(data_);
        }
        data_ = nullptr;
        size_ = capacity_ = handedBack_ = 0;
        readsBehind_ = 0;
    }

private:
    // What stays mapped behind the last append: the records a transaction is still filling in.
    size_t window() const { return std::clamp(spillAt_, size_t(1) << 20, size_t(8) << 20); }
    static size_t pageSize() { return size_t(::sysconf(_SC_PAGESIZE)); }

    void grow(size_t need) {
        size_t cap = capacity_ < 4096 ? 4096 : capacity_;
        while (cap < need) cap *= 2;
        if (fd_ < 0 && cap > spillAt_) {
            spill(cap);
            return;
        }
        if (fd_ >= 0) {
            reserve(cap);
            void* p = ::mremap(data_, capacity_, cap, MREMAP_MAYMOVE);
            if (p == MAP_FAILED) throw std::bad_alloc();
            data_ = static_cast<uint8_t*>(p);
            capacity_ = cap;
            return;
        }
        void* p = std::realloc(data_, cap);
        if (!p) throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(p);
        capacity_ = cap;
    }

    void spill(size_t cap) {
        const int fd = unnamedTempFd("append");
        fd_ = fd;
        try {
            reserve(cap);
        } catch (...) {
            ::close(fd_);
            fd_ = -1;
            throw;
        }
        void* p = ::mmap(nullptr, cap, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (p == MAP_FAILED) {
            ::close(fd_);
            fd_ = -1;
            throw std::bad_alloc();
        }
        if (size_) std::memcpy(p, data_, size_);
        std::free(data_);
        data_ = static_cast<uint8_t*>(p);
        capacity_ = cap;
        if (size_ > window()) handBack(); // the copy is in the file now
    }

    void reserve(size_t cap) {
        const int rc = ::posix_fallocate(fd_, 0, off_t(cap));
        if (rc != 0)
            throw StoreError(ErrorCode::Io, {},
                             std::string("no room for a large transaction in the temporary "
                                         "folder: ") +
                                 std::strerror(rc));
    }

    // The pages before the last window go back to the kernel; the file keeps their bytes and
    // a later read maps them in again.
    void handBack() {
        const size_t end = (size_ - window()) & ~(pageSize() - 1);
        if (end <= handedBack_) return;
        ::madvise(data_ + handedBack_, end - handedBack_, MADV_DONTNEED);
        handedBack_ = end;
    }

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t spillAt_ = kDefaultSpill;
    int fd_ = -1;
    size_t handedBack_ = 0;
    uint64_t readsBehind_ = 0;
};

} // namespace wz::store
