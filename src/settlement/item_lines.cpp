/*
 * Holds settlement lines of one length as a single run of bytes, the older part in an unnamed
 * temporary file and the newest in a memory buffer. Appends fill the buffer and move it whole to
 * the file once it reaches the limit. Reads turn a line index into a byte offset and take the
 * bytes from the file, the buffer or both. Copies share one storage until an append through one of
 * them.
 */
#include "settlement/item_lines.h"

#include "core/store/io/temp_files.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace wz::settlement {

namespace {

constexpr size_t kBlock = size_t(1) << 20;

// Reads errno, so it must be reached before another call can change it; readAll sets EIO itself
// because a short file reports no error.
[[noreturn]] void fail(const std::string& what) {
    throw store::StoreError(store::ErrorCode::Io, {}, what + ": " + std::strerror(errno));
}

// pwrite may take fewer bytes than asked, so the loop goes on from where it stopped; an
// interrupted call is repeated.
void writeAll(int fd, uint64_t at, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, data, n, off_t(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) fail("cannot write the settlement items to the temporary folder");
        data += w;
        at += uint64_t(w);
        n -= size_t(w);
    }
}

void readAll(int fd, uint64_t at, char* out, size_t n) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, out, n, off_t(at));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) fail("cannot read back the settlement items from the temporary folder");
        if (r == 0) {
            errno = EIO;
            fail("the temporary file of the settlement items is shorter than written");
        }
        out += r;
        at += uint64_t(r);
        n -= size_t(r);
    }
}

} // namespace

// The lines are kept with their CR LF, so a run of lines is one run of the file's bytes.
struct ItemLines::Storage {
    size_t bufferLimit;
    size_t width = 0; // of a line without CR LF, set by the first
    size_t count = 0;
    int fd = -1;
    uint64_t inFile = 0; // the buffer holds the bytes after these
    std::string buffer;

    explicit Storage(size_t limit) : bufferLimit(std::max<size_t>(limit, 1)) {}
    Storage(const Storage& o)
        : bufferLimit(o.bufferLimit), width(o.width), count(o.count), inFile(o.inFile),
          buffer(o.buffer) {
        // The copy needs a temporary file of its own, since later appends to both would otherwise
        // land at the same offsets.
        if (o.fd < 0) return;
        fd = store::unnamedTempFd("items");
        std::string block(kBlock, '\0');
        for (uint64_t at = 0; at < inFile; at += kBlock) {
            const size_t n = size_t(std::min<uint64_t>(kBlock, inFile - at));
            readAll(o.fd, at, block.data(), n);
            writeAll(fd, at, block.data(), n);
        }
    }
    Storage& operator=(const Storage&) = delete;
    ~Storage() {
        if (fd >= 0) ::close(fd);
    }

    size_t stride() const { return width + 2; }

    void append(std::string_view line) {
        if (count == 0) width = line.size();
        if (line.size() != width)
            throw std::invalid_argument("settlement item lines differ in length");
        // A growth that would double past the limit takes just the room the limit needs.
        if (buffer.size() + stride() > buffer.capacity() && buffer.capacity() * 2 > bufferLimit)
            buffer.reserve(std::max(bufferLimit, buffer.size()) + stride());
        buffer.append(line);
        buffer += "\r\n";
        ++count;
        // The line just added goes out too, so the file ends on a line boundary: with a limit of
        // 1000 and lines of 400, the third line brings the buffer to 1206 bytes and all of them
        // are written.
        if (buffer.size() >= bufferLimit) {
            if (fd < 0) fd = store::unnamedTempFd("items");
            writeAll(fd, inFile, buffer.data(), buffer.size());
            inFile += buffer.size();
            buffer.clear();
        }
    }

    // Bytes [at, at + n): a view into the buffer when they are all there, otherwise read into
    // `scratch`.
    std::string_view bytes(uint64_t at, size_t n, std::string& scratch) const {
        if (at >= inFile) return std::string_view(buffer).substr(size_t(at - inFile), n);
        scratch.resize(n);
        // A range can straddle the two parts: with inFile 1206, at 1000 and n 400, 206 bytes come
        // from the file and 194 from the start of the buffer.
        const size_t fromFile = size_t(std::min<uint64_t>(n, inFile - at));
        readAll(fd, at, scratch.data(), fromFile);
        if (fromFile < n) std::memcpy(scratch.data() + fromFile, buffer.data(), n - fromFile);
        return scratch;
    }
};

ItemLines::ItemLines(size_t buffer) : s_(std::make_shared<Storage>(buffer)) {}

ItemLines::ItemLines(std::initializer_list<std::string_view> lines) : ItemLines() {
    for (std::string_view l : lines) push_back(l);
}

size_t ItemLines::size() const {
    return s_->count;
}

void ItemLines::push_back(std::string_view line) {
    if (s_.use_count() > 1) s_ = std::make_shared<Storage>(*s_);
    s_->append(line);
}

std::string ItemLines::operator[](size_t i) const {
    std::string scratch;
    return std::string(s_->bytes(uint64_t(i) * s_->stride(), s_->width, scratch));
}

uint64_t ItemLines::fileSize(size_t first, size_t count) const {
    const size_t n = first >= size() ? 0 : std::min(count, size() - first);
    return uint64_t(n) * s_->stride() + 1;
}

void ItemLines::writeFile(size_t first, size_t count,
                          const std::function<void(std::string_view)>& sink) const {
    const uint64_t begin = uint64_t(std::min(first, size())) * s_->stride();
    // fileSize counts the closing 1A, which is not stored, hence the minus one. Three lines of 400
    // give 3 × 402 + 1 = 1207, of which 1206 are read here; with `first` past the end, only the 1A
    // goes out.
    const uint64_t end = begin + fileSize(first, count) - 1;
    std::string scratch;
    for (uint64_t at = begin; at < end; at += kBlock)
        sink(s_->bytes(at, size_t(std::min<uint64_t>(kBlock, end - at)), scratch));
    sink("\x1A");
}

} // namespace wz::settlement
