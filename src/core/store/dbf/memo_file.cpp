// Memo files.
//
//   .fpt (FoxPro, Visual FoxPro), numbers big-endian:
//     0   4  next free block        6   2  block size in bytes
//     each memo starts at block * block size: 4 bytes type (0 picture, 1 text, 2 object),
//     4 bytes length, then the data.
//   .dbt of dBase III (version 0x83): 512-byte blocks, a memo runs until a 0x1A byte.
//   .dbt of dBase IV (0x8B ...): 20  2  block size (little-endian); each memo starts with
//     FF FF 08 00 and a 4-byte little-endian length, then the data, ended by 0x1F or the
//     length.
#include "core/store/dbf/memo_file.h"
#include "core/store/io/bytes.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace wz::store {
namespace {

// No real memo comes near this; a larger length in a block header is damage, and reading it
// would allocate whatever a hostile file asks for.
constexpr uint64_t kMaxMemo = 64ull << 20;

bool endsWithFpt(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".fpt";
}

} // namespace

MemoFile::MemoFile(std::unique_ptr<File> file, Kind kind, uint32_t blockSize)
    : file_(std::move(file)), kind_(kind), blockSize_(blockSize), size_(file_->size()) {}

std::unique_ptr<MemoFile> MemoFile::open(const std::string& path, uint8_t dbfVersion) {
    auto f = openFile(path, OpenMode::ReadOnly);
    uint8_t hdr[32] = {};
    size_t got = f->readAt(0, hdr);
    if (endsWithFpt(path)) {
        if (got < 8) throw StoreError(ErrorCode::BadHeader, path, "memo file header is cut off");
        uint32_t bs = (uint32_t(hdr[6]) << 8) | hdr[7];
        return std::make_unique<MemoFile>(std::move(f), Kind::FoxPro, bs);
    }
    if (dbfVersion == 0x83) return std::make_unique<MemoFile>(std::move(f), Kind::DBase3, 512);
    // dBase IV keeps its block size in the header; files that leave it 0 use 512.
    uint32_t bs = got >= 22 ? le::get16(hdr + 20) : 0;
    if (bs == 0 || bs % 64 != 0) bs = 512;
    return std::make_unique<MemoFile>(std::move(f), Kind::DBase4, bs);
}

std::string MemoFile::read(uint64_t block) const {
    const std::string& name = file_->path();
    auto fail = [&](const std::string& msg) {
        return StoreError(ErrorCode::BadValue, name,
                          "memo block " + std::to_string(block) + ": " + msg);
    };
    if (blockSize_ == 0) throw fail("the memo file's block size is 0");
    if (block > size_ / blockSize_) throw fail("lies beyond the end of the memo file");
    uint64_t start = block * blockSize_;
    if (start >= size_) throw fail("lies beyond the end of the memo file");
    std::string out;
    switch (kind_) {
    case Kind::FoxPro: {
        uint8_t h[8];
        if (start + 8 > size_) throw fail("its header is cut off by the end of the file");
        readExact(*file_, start, h, "memo block header");
        uint64_t len = be::get32(h + 4);
        if (len > size_ - start - 8 || len > kMaxMemo)
            throw fail("its length " + std::to_string(len) + " runs past the end of the file");
        out.resize(size_t(len));
        readExact(*file_, start + 8,
                  std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), out.size()), "memo");
        break;
    }
    case Kind::DBase3: {
        // Read on block by block until the terminator or the end of the file.
        std::vector<uint8_t> buf(512);
        for (uint64_t pos = start; pos < size_ && out.size() < kMaxMemo; pos += buf.size()) {
            size_t n = file_->readAt(pos, buf);
            auto end = std::find(buf.begin(), buf.begin() + long(n), uint8_t(0x1A));
            out.append(reinterpret_cast<const char*>(buf.data()), size_t(end - buf.begin()));
            if (end != buf.begin() + long(n) || n < buf.size()) break;
        }
        break;
    }
    case Kind::DBase4: {
        uint8_t h[8];
        if (start + 8 > size_) throw fail("its header is cut off by the end of the file");
        readExact(*file_, start, h, "memo block header");
        uint64_t len = le::get32(h + 4);
        if (len > kMaxMemo) throw fail("its length " + std::to_string(len) + " is absurd");
        // The stored length counts the 8 header bytes with some writers and not with others;
        // what follows the memo's 0x1F terminator is dropped either way.
        uint64_t avail = size_ - start - 8;
        out.resize(size_t(std::min(len, avail)));
        readExact(*file_, start + 8,
                  std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), out.size()), "memo");
        auto cut = out.find('\x1F');
        if (cut != std::string::npos) out.resize(cut);
        break;
    }
    }
    return out;
}

} // namespace wz::store
