// Copy-on-write updates: the touched pages are copied into the update, changed there and
// split as needed; nothing reaches the file until the caller applies what finish() returns.
#include "core/store/index/index_file_impl.h"
#include "core/store/io/temp_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace wz::store::idx {

namespace {

// Counted in pages, so an update of 1024 pages still fills the cache and one of 1025 does not.
constexpr size_t kAdoptLimit = 1024; // pages a commit hands to the cache afterwards
// Looked at between changes only, so a single insert may go past it while its splits run.
constexpr size_t kEditLimit = 1024;  // pages held decoded; the others wait encoded
// 16 MiB, or 16777216 bytes; the first page that would end beyond this sends all slots to the
// file.
constexpr size_t kParkedInMemory = size_t(16) << 20;

// The encoded pages of a large update, one slot a page: in memory up to a bound, then in an
// unnamed temporary file (nothing is left of it when the process dies).
class ParkedPages {
public:
    ParkedPages() = default;
    // The destructor closes fd_, so a copy would close the same descriptor twice.
    ParkedPages(const ParkedPages&) = delete;
    ParkedPages& operator=(const ParkedPages&) = delete;
    ~ParkedPages() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool has(uint32_t pg) const { return slots_.count(pg) != 0; }
    size_t size() const { return slots_.size(); }
    void put(uint32_t pg, const uint8_t* page) {
        // The slot number is worked out before the insertion, so the first page gets 0, the next
        // 1, and the slots have no gaps. A page parked again keeps its slot and overwrites its
        // older bytes.
        auto [it, fresh] = slots_.try_emplace(pg, uint32_t(slots_.size()));
        const uint64_t at = uint64_t(it->second) * fmt::PageSize;
        // A slot has the same offset in memory and in the file, so the move leaves slots_ as it
        // is. Once fd_ is set, later pages go straight to the file.
        if (fd_ < 0 && at + fmt::PageSize > kParkedInMemory) toFile();
        if (fd_ < 0) {
            if (memory_.size() < at + fmt::PageSize) memory_.resize(at + fmt::PageSize);
            std::memcpy(memory_.data() + at, page, fmt::PageSize);
            return;
        }
        // pwrite may take fewer bytes than asked, so the loop goes on from done. An interrupted
        // call is repeated; a result of 0 counts as a failure, otherwise the loop could run
        // forever.
        for (size_t done = 0; done < fmt::PageSize;) {
            const ssize_t n = ::pwrite(fd_, page + done, fmt::PageSize - done, off_t(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw ioError("cannot write an index update to the temporary folder");
            done += size_t(n);
        }
    }
    // The page must have been parked: slots_.at throws std::out_of_range otherwise. Callers ask
    // has() first or take the number from pages().
    std::vector<uint8_t> get(uint32_t pg) const {
        const uint64_t at = uint64_t(slots_.at(pg)) * fmt::PageSize;
        std::vector<uint8_t> page(fmt::PageSize);
        if (fd_ < 0) {
            std::memcpy(page.data(), memory_.data() + at, fmt::PageSize);
            return page;
        }
        for (size_t done = 0; done < fmt::PageSize;) {
            const ssize_t n =
                ::pread(fd_, page.data() + done, fmt::PageSize - done, off_t(at + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw ioError("cannot read an index update back");
            done += size_t(n);
        }
        return page;
    }
    std::vector<uint32_t> pages() const {
        std::vector<uint32_t> out;
        out.reserve(slots_.size());
        for (const auto& [pg, slot] : slots_) out.push_back(pg);
        return out;
    }

private:
    static StoreError ioError(const std::string& what) {
        return StoreError(ErrorCode::Io, {}, what + ": " + std::strerror(errno));
    }
    void toFile() {
        fd_ = unnamedTempFd("index");
        for (size_t done = 0; done < memory_.size();) {
            const ssize_t n =
                ::pwrite(fd_, memory_.data() + done, memory_.size() - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw ioError("cannot write an index update to the temporary folder");
            done += size_t(n);
        }
        // Swapping with an empty vector gives the memory back, while clear() would keep its
        // capacity.
        std::vector<uint8_t>().swap(memory_);
    }

    std::map<uint32_t, uint32_t> slots_; // page -> slot, in page order
    std::vector<uint8_t> memory_;
    int fd_ = -1;
};

} // namespace

using detail::Cell;
using detail::EditNode;

struct IndexFile::Update::Impl {
    IndexFile& f;
    // The update's own copy: page count, roots, depths and entry counts change here, while f.hdr_
    // keeps the old values that finish() still needs for its first write.
    fmt::Header hdr;
    uint64_t baseCounter;
    // The pages changed so far: a bounded number decoded for editing, the rest parked encoded,
    // so an update of millions of entries keeps a bounded part of them in memory.
    std::map<uint32_t, EditNode> dirty;
    // May hold an older copy of a page that is also in dirty. The one in dirty counts, so every
    // lookup has to try dirty first.
    ParkedPages parked;
    // Stays false when inserts met only duplicates, erases found nothing and no signature was set;
    // finish() then hands out no write.
    bool changed = false;
    bool spent = false;

    explicit Impl(IndexFile& file) : f(file), hdr(file.hdr_), baseCounter(file.hdr_.counter) {}

    struct Step {
        uint32_t pg;
        size_t idx;
    };

    StoreError usage(const std::string& what) const {
        return StoreError(ErrorCode::Usage, f.path_, what);
    }

    const TagInfo& tagInfo(int t) const {
        if (t < 0 || size_t(t) >= hdr.tags.size())
            throw usage("there is no tag number " + std::to_string(t));
        return hdr.tags[size_t(t)];
    }

    // For pages this update has not changed. A wrong child link can lead to a page that is sound
    // in itself, so its tag and level are compared with what the descent expects.
    std::shared_ptr<const detail::Node> load(uint32_t pg, int t, int level) {
        auto n = f.node(pg);
        if (n->tag != t || n->level != level)
            throw damagedPage(f.path_, pg, "not where the tree expects it");
        return n;
    }

    bool isDirty(uint32_t pg) const { return dirty.count(pg) != 0 || parked.has(pg); }

    // Takes the page from dirty, else from its parked bytes, else from the file, newest version
    // first. The reference survives further touches, since std::map does not move its elements,
    // but parkAll() ends it.
    EditNode& touch(uint32_t pg) {
        if (auto it = dirty.find(pg); it != dirty.end()) return it->second;
        if (parked.has(pg)) return dirty.emplace(pg, unpark(pg)).first->second;
        return dirty.emplace(pg, detail::toEdit(*f.node(pg))).first->second;
    }

    EditNode unpark(uint32_t pg) const {
        detail::Node n;
        // Checked against hdr, not f.hdr_: the page may be one that a split added past the old
        // page count, or may link to one.
        std::string problem = detail::parseNode(parked.get(pg), pg, hdr, n);
        if (!problem.empty()) // a fault of this code, never of the file
            throw damagedPage(f.path_, pg, "an update parked a bad page: " + problem);
        return detail::toEdit(n);
    }

    // Between two changes, never inside one (it holds references to its pages): past the
    // limit every decoded page is encoded and parked.
    void parkAll() {
        if (dirty.size() <= kEditLimit) return;
        std::vector<uint8_t> bytes(fmt::PageSize);
        for (const auto& [pg, n] : dirty) {
            // One buffer serves all pages, so it is cleared to keep the previous page's bytes out
            // of this one.
            std::fill(bytes.begin(), bytes.end(), 0);
            detail::encodeNode(n, bytes.data());
            parked.put(pg, bytes.data());
        }
        dirty.clear();
    }

    // The first cell has no lower bound, so the walk starts at 1 and falls back to 0. With
    // separators 10 and 20 in cells 1 and 2, key 5 gives 0, 15 gives 1 and 20 gives 2: an entry
    // equal to a separator lies to its right.
    static size_t childFor(const EditNode& e, bool desc, std::string_view k, uint32_t r) {
        size_t i = 1;
        while (i < e.cells.size() &&
               detail::compareEntries(desc, e.cells[i].key, e.cells[i].recno, k, r) <= 0)
            ++i;
        return i - 1;
    }

    // Descends to the leaf for (key, recno), noting the internal pages passed and the child
    // taken in each.
    uint32_t findLeaf(int t, std::string_view k, uint32_t r, std::vector<Step>& path) {
        const TagInfo& ti = tagInfo(t);
        uint32_t pg = ti.root;
        // Levels count down to 0 at the leaves: a depth of 3 expects 2, 1, 0. The count also ends
        // the descent when damaged links form a loop.
        for (int level = ti.depth - 1;; --level) {
            if (level < 0) throw damagedPage(f.path_, pg, "the tree is deeper than its tag says");
            size_t idx;
            uint32_t child;
            // A changed page must come from the update, as the file has its old content or, after
            // a split, no such page. An unchanged page is only read here, so passing through it
            // does not add it to the write set.
            if (isDirty(pg)) {
                const EditNode& e = touch(pg);
                if (e.leaf()) return pg;
                idx = childFor(e, ti.descending, k, r);
                child = e.cells[idx].child;
            } else {
                auto n = load(pg, t, level);
                if (n->leaf()) return pg;
                idx = n->childFor(ti.descending, k, r);
                child = n->child(idx);
            }
            path.push_back({pg, idx});
            pg = child;
        }
    }

    static std::vector<Cell>::iterator position(EditNode& leaf, bool desc, std::string_view k,
                                                uint32_t r) {
        // The 0 is a dummy that std::lower_bound requires; the lambda ignores it and compares each
        // cell with k and r.
        return std::lower_bound(leaf.cells.begin(), leaf.cells.end(), 0, [&](const Cell& c, int) {
            return detail::compareEntries(desc, c.key, c.recno, k, r) < 0;
        });
    }

    static size_t cellSize(const EditNode& n, const Cell& c) {
        return n.leaf() ? fmt::leafCellSize(c.key.size()) : fmt::internalCellSize(c.key.size());
    }

    // Splits an overfull page in two, then repeats with the parent, which has gained a cell, until
    // a page fits or a new root is made. It consumes path from the end, so path must come from the
    // findLeaf() call for this same change.
    void splitUp(int t, uint32_t pg, std::vector<Step>& path) {
        for (;;) {
            EditNode& n = touch(pg);
            size_t total = n.bytes();
            if (total <= fmt::CellSpace) return;
            // Split by bytes, so both halves fit whatever the key lengths.
            size_t m = 0, acc = 0;
            while (m < n.cells.size() && acc < total / 2) acc += cellSize(n, n.cells[m++]);
            // Neither half may be left without a cell. With a total of 160 and four cells of 40
            // bytes, the loop above stops at m = 2; a huge last cell could take it to the end, and
            // the clamp brings it back by one.
            m = std::clamp<size_t>(m, 1, n.cells.size() - 1);

            EditNode r;
            // New pages are numbered from the end of the file. The count grows in the update's
            // header only, so an abandoned update uses up no number.
            r.pgno = hdr.pageCount++;
            r.type = n.type;
            r.tag = n.tag;
            r.level = n.level;
            r.cells.assign(std::make_move_iterator(n.cells.begin() + long(m)),
                           std::make_move_iterator(n.cells.end()));
            n.cells.resize(m);
            // The parent gets a copy of the right half's first entry, record number included, so
            // that equal keys can be divided between two pages.
            Cell sep{r.cells[0].key, r.cells[0].recno, r.pgno};
            if (n.leaf()) {
                r.left = n.pgno;
                r.right = n.right;
                n.right = r.pgno;
                // The former right neighbour must point back to the new page, so a leaf split can
                // change a third page. A link of 0 means there is no neighbour.
                if (r.right != 0) touch(r.right).left = r.pgno;
            } else {
                // In an internal page the separator moves up instead of being copied: the right
                // half's first cell keeps its child but loses its key, as childFor() expects of
                // cell 0.
                r.cells[0].key.clear();
                r.cells[0].recno = 0;
            }
            const uint8_t level = n.level;
            dirty.emplace(r.pgno, std::move(r));

            if (path.empty()) {
                TagInfo& ti = hdr.tags[size_t(t)];
                if (ti.depth >= fmt::MaxDepth)
                    throw StoreError(ErrorCode::BadIndex, f.path_, "the tree would grow too deep");
                EditNode top;
                top.pgno = hdr.pageCount++;
                top.type = fmt::PageInternal;
                top.tag = uint8_t(t);
                top.level = uint8_t(level + 1);
                // The old root becomes the child without a lower bound, the new right half the
                // second one. The root is now a new page, and the tag's depth grows with it.
                top.cells.push_back(Cell{{}, 0, ti.root});
                top.cells.push_back(std::move(sep));
                ti.root = top.pgno;
                ++ti.depth;
                dirty.emplace(top.pgno, std::move(top));
                return;
            }
            Step s = path.back();
            path.pop_back();
            EditNode& parent = touch(s.pg);
            // The new page goes directly after the child taken on the way down: a split of child 2
            // puts its right half at 3, and later children shift by one.
            parent.cells.insert(parent.cells.begin() + long(s.idx) + 1, std::move(sep));
            pg = s.pg;
        }
    }

    template <class F> auto guarded(F&& fn) -> decltype(fn()) {
        if (spent) throw usage("the index update is finished or broken");
        try {
            // Must come before fn, whose references into dirty would be left dangling by the
            // clear.
            parkAll();
            return fn();
        } catch (const detail::ConcurrentChange&) {
            spent = true;
            throw StoreError(ErrorCode::Transaction, f.path_,
                             "the index was changed by another writer during the update");
        } catch (...) {
            spent = true; // half-applied splits must not be finished
            throw;
        }
    }
};

IndexFile::Update::Update(IndexFile& f) : impl_(std::make_unique<Impl>(f)) {}
IndexFile::Update::~Update() = default;

std::unique_ptr<IndexFile::Update> IndexFile::beginUpdate() {
    // The update copies the header and its counter on construction, so the refresh has to come
    // first; otherwise the update would start from an outdated root.
    refresh();
    return std::unique_ptr<Update>(new Update(*this));
}

void IndexFile::Update::insert(int tag, std::string_view key, uint32_t recno) {
    Impl& u = *impl_;
    const TagInfo& ti = u.tagInfo(tag);
    if (key.size() > fmt::MaxKeyLen)
        throw StoreError(ErrorCode::ValueTooWide, u.f.path_,
                         "an index key of " + std::to_string(key.size()) + " bytes is too long");
    // The tag number and key length are checked before this point, so a bad argument throws
    // without ending the update.
    u.guarded([&] {
        std::vector<Impl::Step> path;
        uint32_t pg = u.findLeaf(tag, key, recno, path);
        EditNode& leaf = u.touch(pg);
        auto it = Impl::position(leaf, ti.descending, key, recno);
        // An entry is the pair of key and record number: the same key with another record is a new
        // entry, the same pair again changes nothing.
        if (it != leaf.cells.end() && it->recno == recno && it->key == key) return;
        leaf.cells.insert(it, Cell{std::string(key), recno, 0});
        ++u.hdr.tags[size_t(tag)].entryCount;
        u.changed = true;
        u.splitUp(tag, pg, path);
    });
}

bool IndexFile::Update::erase(int tag, std::string_view key, uint32_t recno) {
    Impl& u = *impl_;
    const TagInfo& ti = u.tagInfo(tag);
    return u.guarded([&] {
        std::vector<Impl::Step> path;
        uint32_t pg = u.findLeaf(tag, key, recno, path);
        // An unchanged leaf is searched in its read-only form first, so erasing an entry that is
        // not there copies no page.
        if (!u.isDirty(pg)) {
            auto n = u.f.node(pg);
            size_t s = n->lowerBound(ti.descending, key, recno);
            if (s == n->count() || n->recno(s) != recno || n->key(s) != key) return false;
        }
        EditNode& leaf = u.touch(pg);
        auto it = Impl::position(leaf, ti.descending, key, recno);
        if (it == leaf.cells.end() || it->recno != recno || it->key != key) return false;
        // Pages are neither merged nor freed. The separators above stay as they are, since they
        // remain correct bounds even when the entry they were copied from is gone.
        leaf.cells.erase(it);
        --u.hdr.tags[size_t(tag)].entryCount;
        u.changed = true;
        return true;
    });
}

void IndexFile::Update::setSignature(const TableSignature& sig) {
    Impl& u = *impl_;
    if (u.spent) throw u.usage("the index update is finished or broken");
    u.hdr.signature = sig;
    u.changed = true;
}

std::vector<IndexFile::Update::PageWrite> IndexFile::Update::finish() {
    std::vector<PageWrite> writes;
    finish([&](PageWrite&& w) { writes.push_back(std::move(w)); });
    return writes;
}

// Works once: spent is set first, so even a call that throws or has nothing to write ends the
// update. The sink gets the old header, the changed pages in ascending order, then the new header,
// and must keep that order.
void IndexFile::Update::finish(const std::function<void(PageWrite&&)>& sink) {
    Impl& u = *impl_;
    if (u.spent) throw u.usage("the index update is finished or broken");
    u.spent = true;
    if (!u.changed) return;
    if (u.f.hdr_.counter != u.baseCounter)
        throw StoreError(ErrorCode::Transaction, u.f.path_,
                         "the index changed since the update began");

    // The old header with only its counter raised: from a base of 8 this write carries 9 and the
    // last one 10. The old roots and page count stay in force until that last write.
    fmt::Header busy = u.f.hdr_;
    busy.counter = u.baseCounter + 1;
    PageWrite first{0, std::vector<uint8_t>(fmt::HeaderSize)};
    fmt::encodeHeader(busy, first.bytes.data());
    sink(std::move(first));

    fmt::Header done = u.hdr;
    done.counter = u.baseCounter + 2;
    done.commitId = fmt::newCommitId();
    // A large commit's pages are not kept for the cache (which holds far fewer): each one is
    // handed on and its edit freed as it is encoded, so the update never holds them twice.
    std::vector<uint32_t> pages = u.parked.pages();
    for (const auto& [pg, n] : u.dirty) pages.push_back(pg);
    std::sort(pages.begin(), pages.end());
    // A page parked and later touched again is in both lists but must be written once.
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    const bool adopt = pages.size() <= kAdoptLimit;
    Pending pending{done.counter, done.commitId, {}};
    for (const uint32_t pg : pages) {
        std::vector<uint8_t> bytes;
        if (auto it = u.dirty.find(pg); it != u.dirty.end()) {
            bytes.assign(fmt::PageSize, 0);
            detail::encodeNode(it->second, bytes.data());
            u.dirty.erase(it);
        } else {
            bytes = u.parked.get(pg);
        }
        auto parsed = std::make_shared<detail::Node>();
        // parseNode takes its own copy of the bytes, so they can still be moved to the sink below.
        std::string problem = detail::parseNode(bytes, pg, done, *parsed);
        if (!problem.empty()) // a fault of this code, never of the file
            throw damagedPage(u.f.path_, pg, "an update produced a bad page: " + problem);
        if (adopt) pending.pages.push_back(std::move(parsed));
        sink({uint64_t(pg) * fmt::PageSize, std::move(bytes)});
    }
    PageWrite last{0, std::vector<uint8_t>(fmt::HeaderSize)};
    fmt::encodeHeader(done, last.bytes.data());
    sink(std::move(last));
    if (adopt)
        u.f.pending_ = std::move(pending);
    else
        u.f.pending_.reset(); // the commit's refresh then drops the cache instead
}

} // namespace wz::store::idx
