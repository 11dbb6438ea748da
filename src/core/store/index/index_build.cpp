// The reindex: every tag sorted and bulk-loaded bottom-up into full pages, written to a
// temporary file that is then renamed over the old one.
#include "core/store/index/collation.h"
#include "core/store/index/index_builder.h"
#include "core/store/index/index_file_impl.h"
#include "core/store/io/bytes.h"
#include "core/store/io/file.h"
#include "core/store/io/journal_fs.h"

#include <cstring>
#include <filesystem>

namespace wz::store::idx {
namespace {

// Pages are produced in file order; write them out in large pieces.
class PageWriter {
public:
    explicit PageWriter(File& f) : f_(f) {}
    // The returned page is zero filled and belongs to the caller only until the next add() or
    // flush(), either of which may move or drop the buffer. A page must be complete, seal
    // included, before the next one is requested.
    uint8_t* add() {
        if (buf_.size() >= Chunk) flush();
        buf_.resize(buf_.size() + fmt::PageSize);
        return buf_.data() + buf_.size() - fmt::PageSize;
    }
    void flush() {
        if (buf_.empty()) return;
        f_.writeAt(offset_, buf_);
        offset_ += buf_.size();
        buf_.clear();
    }

private:
    static constexpr size_t Chunk = 256 * fmt::PageSize;
    File& f_;
    // Pages start behind the header, whose space stays reserved until write() fills it at the end.
    uint64_t offset_ = fmt::HeaderSize;
    std::vector<uint8_t> buf_;
};

struct Sep {
    std::string key;
    uint32_t recno;
    uint32_t pg;
};

// Call this once the cells are in place; sealPage() comes last because it must see the finished
// page.
void sealNode(uint8_t* p, uint8_t type, uint8_t tag, uint8_t level, size_t count, size_t used,
              uint32_t pg, uint32_t left, uint32_t right) {
    p[fmt::PgType] = type;
    p[fmt::PgTag] = tag;
    p[fmt::PgLevel] = level;
    le::put16(p + fmt::PgCount, uint16_t(count));
    le::put16(p + fmt::PgUsed, uint16_t(used));
    le::put32(p + fmt::PgNumber, pg);
    le::put32(p + fmt::PgLeft, left);
    le::put32(p + fmt::PgRight, right);
    fmt::sealPage(p);
}

struct TagShape {
    uint32_t root;
    int depth;
    uint64_t entries;
};

// Writes one tag from its entries in order. Only the first entry of each leaf stays in memory,
// as the separator of the level above.
TagShape writeTag(PageWriter& w, uint32_t& next, uint8_t tag, EntrySorter::Stream& in) {
    std::vector<Sep> level;
    std::string_view key;
    uint32_t recno = 0;
    bool have = in.next(key, recno);
    uint64_t total = 0;
    do {
        const uint32_t pg = next++;
        uint8_t* p = w.add();
        uint8_t* o = p + fmt::PgCells;
        size_t used = 0, count = 0;
        const bool firstLeaf = level.empty();
        while (have && used + fmt::leafCellSize(key.size()) <= fmt::CellSpace) {
            if (count == 0) level.push_back({std::string(key), recno, pg});
            le::put16(o, uint16_t(key.size()));
            std::memcpy(o + 2, key.data(), key.size());
            le::put32(o + 2 + key.size(), recno);
            o += fmt::leafCellSize(key.size());
            used += fmt::leafCellSize(key.size());
            ++count;
            have = in.next(key, recno);
        }
        sealNode(p, fmt::PageLeaf, tag, 0, count, used, pg, firstLeaf ? 0 : pg - 1,
                 have ? pg + 1 : 0);
        if (count == 0) level.push_back({{}, 0, pg});
        total += count;
    } while (have);

    int depth = 1;
    while (level.size() > 1) {
        std::vector<Sep> up;
        size_t j = 0;
        while (j < level.size()) {
            const uint32_t pg = next++;
            uint8_t* p = w.add();
            uint8_t* o = p + fmt::PgCells;
            size_t used = 0, first = j;
            while (j < level.size()) {
                // The first separator of a page is never consulted: store it empty.
                std::string_view k = j == first ? std::string_view() : level[j].key;
                size_t size = fmt::internalCellSize(k.size());
                if (used + size > fmt::CellSpace) break;
                le::put32(o, level[j].pg);
                le::put32(o + 4, j == first ? 0 : level[j].recno);
                le::put16(o + 8, uint16_t(k.size()));
                if (!k.empty()) std::memcpy(o + 10, k.data(), k.size());
                o += size;
                used += size;
                ++j;
            }
            sealNode(p, fmt::PageInternal, tag, uint8_t(depth), j - first, used, pg, 0, 0);
            up.push_back({std::move(level[first].key), level[first].recno, pg});
        }
        level.swap(up);
        ++depth;
        if (depth > fmt::MaxDepth) throw StoreError(ErrorCode::Usage, "", "index tree too deep");
    }
    return {level[0].pg, depth, total};
}

std::vector<bool> descendingOf(const std::vector<TagDef>& tags) {
    std::vector<bool> out;
    for (const TagDef& t : tags) out.push_back(t.descending);
    return out;
}

void validateTags(const std::string& path, const std::vector<TagDef>& tags) {
    auto usage = [&](const std::string& what) { return StoreError(ErrorCode::Usage, path, what); };
    if (tags.size() > fmt::MaxTags) throw usage("more than 32 tags");
    for (const TagDef& t : tags) {
        if (t.name.empty() || t.name.size() > fmt::MaxTagName || t.name.find('\0') != t.name.npos)
            throw usage("bad tag name \"" + t.name + "\"");
        if (t.expr.size() > fmt::MaxExpr)
            throw usage("key expression of tag " + t.name + " is too long");
        if (t.type < KeyType::Text || t.type > KeyType::Logical)
            throw usage("bad key type for tag " + t.name);
    }
}

// Tells the old file's readers to reopen by path. Only a sound file of ours is written to.
void markReplaced(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    try {
        auto old = openFile(path, OpenMode::ReadWrite);
        std::vector<uint8_t> buf(fmt::HeaderSize);
        if (old->readAt(0, buf) != buf.size()) return;
        fmt::Header h;
        std::string problem;
        if (fmt::decodeHeader(buf.data(), buf.size(), h, problem) != fmt::HeaderProblem::None)
            return;
        // Moving the counter makes every reader's next page read notice.
        uint64_t moved = (h.counter | 1) + 1;
        // The new counter is even and larger than the old one: both 4 and 5 become 6.
        le::put64(buf.data() + fmt::HdrCounter, moved);
        le::put32(buf.data() + fmt::HdrFlags, h.flags | fmt::FlagReplaced);
        fmt::sealHeader(buf.data());
        old->writeAt(0, buf);
        old->sync();
    } catch (const StoreError&) {
        // Unreadable or read-only: its readers will find it replaced through its counter or
        // never read it again; the rebuild itself must not fail over it.
    }
}

} // namespace

IndexBuilder::IndexBuilder(std::string path, std::vector<TagDef> tags, size_t budget)
    : path_(std::move(path)), tags_(std::move(tags)), sorter_(descendingOf(tags_), budget) {
    validateTags(path_, tags_);
}

void IndexBuilder::add(size_t tag, std::string_view key, uint32_t recno) {
    if (key.size() > fmt::MaxKeyLen)
        throw StoreError(ErrorCode::ValueTooWide, path_,
                         "an index key of " + std::to_string(key.size()) + " bytes is too long");
    if (sorter_.added(tag) >= UINT32_MAX)
        throw StoreError(ErrorCode::Usage, path_, "too many entries in one tag");
    sorter_.add(tag, key, recno);
}

void IndexBuilder::write(const std::string& outPath, const TableSignature& sig) {
    fmt::Header h;
    h.identity = Collator::hungarian().identity();
    h.signature = sig;
    h.counter = 2;
    h.commitId = fmt::newCommitId();

    auto out = openFile(outPath, OpenMode::CreateReadWrite);
    PageWriter w(*out);
    uint32_t next = fmt::HeaderPages;
    for (size_t t = 0; t < tags_.size(); ++t) {
        auto in = sorter_.open(t);
        const TagShape shape = writeTag(w, next, uint8_t(t), *in);
        TagInfo ti;
        ti.name = tags_[t].name;
        ti.expr = tags_[t].expr;
        ti.type = tags_[t].type;
        ti.descending = tags_[t].descending;
        ti.root = shape.root;
        ti.depth = shape.depth;
        ti.entryCount = uint32_t(shape.entries);
        h.tags.push_back(std::move(ti));
    }
    w.flush();
    h.pageCount = next;
    std::vector<uint8_t> hb(fmt::HeaderSize);
    fmt::encodeHeader(h, hb.data());
    out->writeAt(0, hb);
    out->sync();
}

void IndexBuilder::build(const TableSignature& sig) {
    const std::string tmp = path_ + ".tmp";
    try {
        write(tmp, sig);
        markReplaced(path_);
        std::filesystem::rename(tmp, path_);
        // The new name must survive a power loss as well as the bytes behind it.
        journal_fs::syncDirectory(std::filesystem::absolute(path_).parent_path().string());
    } catch (const std::filesystem::filesystem_error& e) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw StoreError(ErrorCode::Io, path_,
                         std::string("cannot replace the index: ") + e.what());
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw;
    }
}

namespace {

void addAll(IndexBuilder& b, const std::string& path, const std::vector<TagDef>& tags,
            const std::vector<std::vector<Entry>>& entriesPerTag) {
    if (entriesPerTag.size() != tags.size())
        throw StoreError(ErrorCode::Usage, path, "entries given for a different number of tags");
    for (size_t t = 0; t < tags.size(); ++t)
        for (const Entry& e : entriesPerTag[t]) b.add(t, e.key, e.recno);
}

} // namespace

void IndexFile::write(const std::string& outPath, const std::vector<TagDef>& tags,
                      const std::vector<std::vector<Entry>>& entriesPerTag,
                      const TableSignature& sig) {
    IndexBuilder b(outPath, tags);
    addAll(b, outPath, tags, entriesPerTag);
    b.write(outPath, sig);
}

void IndexFile::build(const std::string& path, const std::vector<TagDef>& tags,
                      const std::vector<std::vector<Entry>>& entriesPerTag,
                      const TableSignature& sig) {
    IndexBuilder b(path, tags);
    addAll(b, path, tags, entriesPerTag);
    b.build(sig);
}

// Returns an empty list when the file cannot be opened or read or its header does not decode; a
// caller cannot tell this from an index without tags.
std::vector<TagDef> IndexFile::tagDefsOf(const std::string& path) {
    std::vector<TagDef> out;
    try {
        auto f = openFile(path, OpenMode::ReadOnly);
        std::vector<uint8_t> buf(fmt::HeaderSize);
        // Cut to the bytes actually read, so that decodeHeader() sees the true length of a short
        // file.
        buf.resize(f->readAt(0, buf));
        fmt::Header h;
        std::string problem;
        if (fmt::decodeHeader(buf.data(), buf.size(), h, problem) != fmt::HeaderProblem::None)
            return out;
        for (const auto& t : h.tags) out.push_back(TagDef{t.name, t.expr, t.type, t.descending});
    } catch (const StoreError&) {
        out.clear();
    }
    return out;
}

} // namespace wz::store::idx
