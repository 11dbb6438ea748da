// The reindex: every tag sorted and bulk-loaded bottom-up into full pages, written to a
// temporary file that is then renamed over the old one.
#include "core/store/index/collation.h"
#include "core/store/index/index_file_impl.h"
#include "core/store/io/bytes.h"
#include "core/store/io/file.h"
#include "core/store/io/journal_fs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace wz::store::idx {
namespace {

// Pages are produced in file order; write them out in large pieces.
class PageWriter {
public:
    explicit PageWriter(File& f) : f_(f) {}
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
    uint64_t offset_ = fmt::HeaderSize;
    std::vector<uint8_t> buf_;
};

struct Sep {
    std::string_view key;
    uint32_t recno;
    uint32_t pg;
};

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

// Writes one tag; returns its root and depth.
std::pair<uint32_t, int> writeTag(PageWriter& w, uint32_t& next, uint8_t tag,
                                  const std::vector<Entry>& es) {
    std::vector<Sep> level;
    size_t i = 0;
    do {
        const uint32_t pg = next++;
        uint8_t* p = w.add();
        uint8_t* o = p + fmt::PgCells;
        size_t used = 0, first = i;
        while (i < es.size() && used + fmt::leafCellSize(es[i].key.size()) <= fmt::CellSpace) {
            const Entry& e = es[i++];
            le::put16(o, uint16_t(e.key.size()));
            std::memcpy(o + 2, e.key.data(), e.key.size());
            le::put32(o + 2 + e.key.size(), e.recno);
            o += fmt::leafCellSize(e.key.size());
            used += fmt::leafCellSize(e.key.size());
        }
        sealNode(p, fmt::PageLeaf, tag, 0, i - first, used, pg, first == 0 ? 0 : pg - 1,
                 i < es.size() ? pg + 1 : 0);
        if (first < es.size())
            level.push_back({es[first].key, es[first].recno, pg});
        else
            level.push_back({{}, 0, pg});
    } while (i < es.size());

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
                std::string_view key = j == first ? std::string_view() : level[j].key;
                size_t size = fmt::internalCellSize(key.size());
                if (used + size > fmt::CellSpace) break;
                le::put32(o, level[j].pg);
                le::put32(o + 4, j == first ? 0 : level[j].recno);
                le::put16(o + 8, uint16_t(key.size()));
                if (!key.empty()) std::memcpy(o + 10, key.data(), key.size());
                o += size;
                used += size;
                ++j;
            }
            sealNode(p, fmt::PageInternal, tag, uint8_t(depth), j - first, used, pg, 0, 0);
            up.push_back({level[first].key, level[first].recno, pg});
        }
        level.swap(up);
        ++depth;
        if (depth > fmt::MaxDepth) throw StoreError(ErrorCode::Usage, "", "index tree too deep");
    }
    return {level[0].pg, depth};
}

void validate(const std::string& path, const std::vector<TagDef>& tags,
              const std::vector<std::vector<Entry>>& entries) {
    auto usage = [&](const std::string& what) { return StoreError(ErrorCode::Usage, path, what); };
    if (tags.size() > fmt::MaxTags) throw usage("more than 32 tags");
    if (entries.size() != tags.size()) throw usage("entries given for a different number of tags");
    for (const TagDef& t : tags) {
        if (t.name.empty() || t.name.size() > fmt::MaxTagName || t.name.find('\0') != t.name.npos)
            throw usage("bad tag name \"" + t.name + "\"");
        if (t.expr.size() > fmt::MaxExpr)
            throw usage("key expression of tag " + t.name + " is too long");
        if (t.type < KeyType::Text || t.type > KeyType::Logical)
            throw usage("bad key type for tag " + t.name);
    }
    for (const auto& es : entries) {
        if (es.size() > UINT32_MAX) throw usage("too many entries in one tag");
        for (const Entry& e : es)
            if (e.key.size() > fmt::MaxKeyLen)
                throw StoreError(ErrorCode::ValueTooWide, path,
                                 "an index key of " + std::to_string(e.key.size()) +
                                     " bytes is too long");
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

namespace {

// Sorting a million keys is most of a reindex. The first eight key bytes, zero padded, are
// compared as one integer (the same order as comparing the bytes); only entries whose
// prefixes are equal compare their whole keys.
void sortEntries(std::vector<Entry>& es, bool desc) {
    struct Slot {
        uint64_t prefix;
        uint32_t recno;
        uint32_t index;
    };
    std::vector<Slot> slots(es.size());
    for (size_t i = 0; i < es.size(); ++i) {
        const std::string& k = es[i].key;
        uint64_t p = 0;
        for (size_t b = 0; b < 8; ++b)
            p = (p << 8) | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
        slots[i] = Slot{p, es[i].recno, uint32_t(i)};
    }
    std::sort(slots.begin(), slots.end(), [&](const Slot& a, const Slot& b) {
        if (a.prefix != b.prefix) return desc ? a.prefix > b.prefix : a.prefix < b.prefix;
        return detail::compareEntries(desc, es[a.index].key, a.recno, es[b.index].key, b.recno) < 0;
    });
    // The entries follow their slots in place, cycle by cycle, instead of into a second
    // vector as large as the first. A slot done points at itself.
    for (size_t i = 0; i < es.size(); ++i) {
        if (slots[i].index == i) continue;
        Entry held = std::move(es[i]);
        size_t j = i;
        for (;;) {
            const size_t k = slots[j].index;
            slots[j].index = uint32_t(j);
            if (k == i) {
                es[j] = std::move(held);
                break;
            }
            es[j] = std::move(es[k]);
            j = k;
        }
    }
}

} // namespace

void IndexFile::write(const std::string& outPath, const std::vector<TagDef>& tags,
                      std::vector<std::vector<Entry>>& entriesPerTag, const TableSignature& sig) {
    validate(outPath, tags, entriesPerTag);
    fmt::Header h;
    h.identity = Collator::hungarian().identity();
    h.signature = sig;
    h.counter = 2;
    h.commitId = fmt::newCommitId();

    auto out = openFile(outPath, OpenMode::CreateReadWrite);
    PageWriter w(*out);
    uint32_t next = fmt::HeaderPages;
    for (size_t t = 0; t < tags.size(); ++t) {
        std::vector<Entry>& es = entriesPerTag[t];
        const bool desc = tags[t].descending;
        sortEntries(es, desc);
        es.erase(std::unique(es.begin(), es.end()), es.end());
        auto [root, depth] = writeTag(w, next, uint8_t(t), es);
        TagInfo ti;
        ti.name = tags[t].name;
        ti.expr = tags[t].expr;
        ti.type = tags[t].type;
        ti.descending = desc;
        ti.root = root;
        ti.depth = depth;
        ti.entryCount = uint32_t(es.size());
        h.tags.push_back(std::move(ti));
    }
    w.flush();
    h.pageCount = next;
    std::vector<uint8_t> hb(fmt::HeaderSize);
    fmt::encodeHeader(h, hb.data());
    out->writeAt(0, hb);
    out->sync();
}

void IndexFile::build(const std::string& path, const std::vector<TagDef>& tags,
                      std::vector<std::vector<Entry>>& entriesPerTag, const TableSignature& sig) {
    const std::string tmp = path + ".tmp";
    try {
        write(tmp, tags, entriesPerTag, sig);
        markReplaced(path);
        std::filesystem::rename(tmp, path);
        // The new name must survive a power loss as well as the bytes behind it.
        journal_fs::syncDirectory(std::filesystem::absolute(path).parent_path().string());
    } catch (const std::filesystem::filesystem_error& e) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw StoreError(ErrorCode::Io, path, std::string("cannot replace the index: ") + e.what());
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw;
    }
}

std::vector<TagDef> IndexFile::tagDefsOf(const std::string& path) {
    std::vector<TagDef> out;
    try {
        auto f = openFile(path, OpenMode::ReadOnly);
        std::vector<uint8_t> buf(fmt::HeaderSize);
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
