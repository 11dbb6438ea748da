/*
 * Streams a commit's ops into a journal and reads them back, yielding a result only when the
 * structure and checksum of the whole content agree. The writer buffers fields, feeds them to a
 * running CRC and closes with a trailer holding a magic number, the content length and the
 * checksum. The reader starts at that trailer, then parses the fields in the same order, so both
 * sides must change together. Data of write ops is not kept in memory: the reader notes where it
 * lies in the file. Pointer records are small and handled whole in memory, with a checksum of
 * their own.
 */
#include "core/store/io/journal_format.h"

#include "core/store/io/bytes.h"
#include "core/store/io/crc32.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cstring>

namespace wz::store::journal_format {
namespace {

constexpr char kMagic[8] = {'W', 'Z', 'J', 'O', 'U', 'R', 'N', 'L'};
constexpr char kPointerMagic[8] = {'W', 'Z', 'J', 'P', 'O', 'I', 'N', 'T'};
constexpr uint32_t kTrailerMagic = 0x444E454A; // "JEND"
constexpr size_t kBufferSize = 1 << 20;
constexpr size_t kDirectWrite = 64 << 10;
constexpr uint32_t kMaxPath = 1 << 16;

// These codes are stored in the file and must match the switch in readJournal, which rejects 0.
uint8_t kindCode(JournalOp::Kind k) {
    switch (k) {
    case JournalOp::Kind::Write:
        return 1;
    case JournalOp::Kind::Truncate:
        return 2;
    case JournalOp::Kind::Rename:
        return 3;
    }
    return 0;
}

class StreamWriter {
public:
    explicit StreamWriter(File& f) : file_(f) { buf_.reserve(kBufferSize); }
    // Data of 64 KiB or more bypasses the buffer, which is flushed first to keep the bytes in
    // order. Anything smaller fits after a flush, so the buffer never outgrows its reserved 1 MiB.
    void put(std::span<const uint8_t> data) {
        crc_.update(data);
        if (data.size() >= kDirectWrite) {
            flush();
            file_.writeAt(pos_, data);
            pos_ += data.size();
            return;
        }
        if (buf_.size() + data.size() > kBufferSize) flush();
        buf_.insert(buf_.end(), data.begin(), data.end());
    }
    void u8(uint8_t v) { put({&v, 1}); }
    void u32(uint32_t v) {
        uint8_t b[4];
        le::put32(b, v);
        put(b);
    }
    void u64(uint64_t v) {
        uint8_t b[8];
        le::put64(b, v);
        put(b);
    }
    void str(const std::string& s) {
        u32(uint32_t(s.size()));
        put({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
    }
    // Flushing first makes pos_ the full content length. The trailer itself is counted neither in
    // that length nor in the checksum.
    void finish() {
        flush();
        uint8_t t[kTrailerSize];
        le::put32(t, kTrailerMagic);
        le::put64(t + 4, pos_);
        le::put32(t + 12, crc_.value());
        file_.writeAt(pos_, t);
    }

private:
    void flush() {
        if (buf_.empty()) return;
        file_.writeAt(pos_, buf_);
        pos_ += buf_.size();
        buf_.clear();
    }
    File& file_;
    std::vector<uint8_t> buf_;
    uint64_t pos_ = 0;
    Crc32 crc_;
};

// Reads the content before the trailer once, front to back, checksumming all of it; every
// length is checked against what is left, so garbage cannot make it allocate or loop.
class StreamReader {
public:
    StreamReader(File& f, uint64_t end) : file_(f), end_(end) {}
    bool ok() const { return ok_; }
    uint64_t pos() const { return pos_; }
    uint64_t left() const { return end_ - pos_; }
    uint32_t crc() const { return crc_.value(); }

    // A failure is permanent: once ok_ is false, later reads fail too. Callers can therefore read
    // several fields and test ok() once, but must not use the values before that.
    bool get(uint8_t* out, size_t n) {
        if (!ok_ || n > left()) return ok_ = false;
        while (n > 0) {
            if (bufPos_ == buf_.size() && !fill()) return ok_ = false;
            const size_t k = std::min(n, buf_.size() - bufPos_);
            std::memcpy(out, buf_.data() + bufPos_, k);
            crc_.update({buf_.data() + bufPos_, k});
            bufPos_ += k;
            pos_ += k;
            out += k;
            n -= k;
        }
        return true;
    }
    // Skipped bytes are still read, because the checksum covers them.
    bool skip(uint64_t n) {
        if (!ok_ || n > left()) return ok_ = false;
        while (n > 0) {
            if (bufPos_ == buf_.size() && !fill()) return ok_ = false;
            const size_t k = size_t(std::min<uint64_t>(n, buf_.size() - bufPos_));
            crc_.update({buf_.data() + bufPos_, k});
            bufPos_ += k;
            pos_ += k;
            n -= k;
        }
        return true;
    }
    uint8_t u8() {
        uint8_t v = 0;
        get(&v, 1);
        return v;
    }
    uint32_t u32() {
        uint8_t b[4] = {};
        get(b, 4);
        return le::get32(b);
    }
    uint64_t u64() {
        uint8_t b[8] = {};
        get(b, 8);
        return le::get64(b);
    }
    std::string str() {
        const uint32_t n = u32();
        // Checked before the string is allocated, so a garbage length of 4 billion costs nothing.
        if (!ok_ || n > kMaxPath || n > left()) {
            ok_ = false;
            return {};
        }
        std::string s(n, '\0');
        get(reinterpret_cast<uint8_t*>(s.data()), n);
        return s;
    }

private:
    // Called only when the buffer is used up, so pos_ is also the file offset of the next unread
    // byte. Getting no bytes means the file ended early, and the caller fails.
    bool fill() {
        const size_t want = size_t(std::min<uint64_t>(kBufferSize, left()));
        buf_.resize(want);
        bufPos_ = 0;
        const size_t got = file_.readAt(pos_, buf_);
        buf_.resize(got);
        return got > 0;
    }
    File& file_;
    uint64_t end_;
    uint64_t pos_ = 0;
    std::vector<uint8_t> buf_;
    size_t bufPos_ = 0;
    Crc32 crc_;
    bool ok_ = true;
};

} // namespace

// paths and targets run parallel to ops and hold the names as stored. Each op is written as kind,
// path, offset, data length, data and target; an op without data still writes a zero length, so
// the reader parses all kinds alike.
void writeJournalImpl(File& out, const std::vector<std::string>& storedDirs,
                      const std::vector<JournalOp>& ops, const std::vector<std::string>& paths,
                      const std::vector<std::string>& targets) {
    StreamWriter w(out);
    w.put({reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic});
    w.u32(kVersion);
    w.u32(uint32_t(storedDirs.size()));
    w.u32(uint32_t(ops.size()));
    for (const auto& d : storedDirs) w.str(d);
    for (size_t i = 0; i < ops.size(); ++i) {
        const JournalOp& op = ops[i];
        w.u8(kindCode(op.kind));
        w.str(paths[i]);
        w.u64(op.offset);
        if (op.kind == JournalOp::Kind::Write) {
            // Written ahead of the data, so it must equal the sum of the pieces that follow;
            // otherwise the reader would take data for fields.
            w.u64(op.length());
            forEachPiece(op, [&](uint64_t, std::span<const uint8_t> piece) { w.put(piece); });
        } else {
            w.u64(0);
        }
        w.str(targets[i]);
    }
    w.finish();
}

std::optional<StoredJournal> readJournal(File& in) {
    const uint64_t size = in.size();
    // The smallest journal has the magic, three 4-byte numbers (version and two counts) and the
    // trailer.
    if (size < sizeof kMagic + 12 + kTrailerSize) return std::nullopt;
    uint8_t t[kTrailerSize];
    if (in.readAt(size - kTrailerSize, t) != kTrailerSize) return std::nullopt;
    const uint64_t contentLength = le::get64(t + 4);
    // A file cut short or with bytes appended fails here, before the content is streamed.
    if (le::get32(t) != kTrailerMagic || contentLength != size - kTrailerSize) return std::nullopt;

    StreamReader r(in, contentLength);
    uint8_t magic[sizeof kMagic];
    if (!r.get(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    if (r.u32() != kVersion) return std::nullopt;
    const uint32_t dirCount = r.u32();
    const uint32_t opCount = r.u32();
    // Each directory takes at least 4 bytes and each op at least 25: a count beyond what the
    // file can hold is garbage.
    if (!r.ok() || dirCount > r.left() / 4 || opCount > r.left() / 25) return std::nullopt;

    StoredJournal j;
    for (uint32_t i = 0; i < dirCount && r.ok(); ++i) j.dirs.push_back(r.str());
    // The count is bounded by the check above. An op with empty strings takes 1 + 4 + 8 + 8 + 4 =
    // 25 bytes, so 1000 remaining bytes allow at most 40 ops.
    j.ops.reserve(opCount);
    for (uint32_t i = 0; i < opCount && r.ok(); ++i) {
        StoredOp op;
        switch (r.u8()) {
        case 1:
            op.kind = JournalOp::Kind::Write;
            break;
        case 2:
            op.kind = JournalOp::Kind::Truncate;
            break;
        case 3:
            op.kind = JournalOp::Kind::Rename;
            break;
        default:
            return std::nullopt;
        }
        op.path = r.str();
        op.offset = r.u64();
        op.dataLength = r.u64();
        // Content starts at file offset 0, so the reader's position is the data's offset in the
        // journal file. It must be taken before the skip.
        op.dataOffset = r.pos();
        if (op.kind != JournalOp::Kind::Write && op.dataLength != 0) return std::nullopt;
        r.skip(op.dataLength);
        op.to = r.str();
        if (op.path.empty() || (op.kind == JournalOp::Kind::Rename && op.to.empty()))
            return std::nullopt;
        j.ops.push_back(std::move(op));
    }
    // Only here is the checksum complete, so nothing parsed above may be used earlier. Leftover
    // bytes mean that the counts and the content disagree.
    if (!r.ok() || r.left() != 0 || r.crc() != le::get32(t + 12)) return std::nullopt;
    return j;
}

// Layout: 8 bytes of magic, version, path length, path, and a CRC of everything before it. A
// 10-byte path gives 30 bytes, with the CRC over the first 26.
std::vector<uint8_t> encodePointer(const std::string& journalRelPath) {
    std::vector<uint8_t> b(sizeof kPointerMagic + 8 + journalRelPath.size() + 4);
    std::memcpy(b.data(), kPointerMagic, sizeof kPointerMagic);
    le::put32(b.data() + 8, kVersion);
    le::put32(b.data() + 12, uint32_t(journalRelPath.size()));
    std::memcpy(b.data() + 16, journalRelPath.data(), journalRelPath.size());
    le::put32(b.data() + b.size() - 4, crc32Of({b.data(), b.size() - 4}));
    return b;
}

std::optional<std::string> decodePointer(const std::vector<uint8_t>& b) {
    // 20 is the size of the fixed fields; testing it first keeps the subtraction below from
    // wrapping around.
    if (b.size() < 20 || std::memcmp(b.data(), kPointerMagic, sizeof kPointerMagic) != 0)
        return std::nullopt;
    const uint32_t n = le::get32(b.data() + 12);
    // The stored length must account for the whole record, so a truncated or extended pointer is
    // rejected, as is an empty path.
    if (le::get32(b.data() + 8) != kVersion || n == 0 || n != b.size() - 20) return std::nullopt;
    if (le::get32(b.data() + b.size() - 4) != crc32Of({b.data(), b.size() - 4}))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(b.data() + 16), n);
}

} // namespace wz::store::journal_format
